// TRunKeyWriter: the List. keys a close writes, stored in TBL_CONFIG through
// the run's own list transaction, so that they are kept by the run's
// commit and undone by its rollback together with the run's rows. The
// configuration service reads the list afresh once the list is
// re-registered after the commit. Texts are stored as the configuration
// store keeps them (Booleans "True"/"False").
#pragma once

#include <string>

class TVxFBDatabase;
class TVxFBTransaction;

class TRunKeyWriter {
public:
    TRunKeyWriter(TVxFBDatabase& db, TVxFBTransaction& tr) : db_(db), tr_(tr) {}

    void WriteString(const std::string& key, const std::string& text);
    void WriteBool(const std::string& key, bool value) { WriteString(key, value ? "True" : "False"); }
    void WriteInt(const std::string& key, int value) { WriteString(key, std::to_string(value)); }
    // The stored text as this transaction sees it; empty when the key has no row.
    std::string ReadString(const std::string& key);

private:
    TVxFBDatabase& db_;
    TVxFBTransaction& tr_;
};
