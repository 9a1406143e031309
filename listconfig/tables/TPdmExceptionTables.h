// TPdmExceptionTables: the entries of the list's postal exception tables
// (TBL_POSTAL_EXCEPTION_DATA) in the editor's own transaction ibtPET, shown
// one table at a time, and the mail entry points a group break of an
// ordered table may name. Which tables exist and what each accepts comes
// from the program database's lookup TLKP_POSTAL_EXCEPTION.
#pragma once

#include "listconfig/tables/ExceptionDatum.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <string>
#include <vector>

class TVxFBDatabase;

struct TExceptionTable {
    int id = 0;
    std::string name;
    int type = 0;
    TExceptionTableFlags flags;
    // Tables 4 and 5 keep their entries in order, with group breaks.
    bool Ordered() const { return id == 4 || id == 5; }
    // The mailing form of the mail entry points of an ordered table.
    int MailingForm() const { return id == 4 ? 2 : 3; }
};

class TPdmExceptionTables {
public:
    // `lookup`: the program database's rows of TLKP_POSTAL_EXCEPTION.
    TPdmExceptionTables(TVxFBDatabase& db, TVxFBDataSet& lookup);

    TVxFBTransaction ibtPET;
    TVxFBDataSet fdsPostalExceptions;
    TVxFBDataSet fdsMailEntryPoints;

    // Every table of the lookup in id order.
    std::vector<TExceptionTable> Tables();
    // Shows the entries of one table (and, for an ordered one, its mail entry points).
    void SelectTable(const TExceptionTable& table);
    const TExceptionTable& Current() const { return current_; }

    // Assigns DATUM of the current row after the table's validation; raises
    // EVxException with the refusal, leaving the row as it was.
    void SetDatum(const std::string& text);
    // The entry as a grid shows it: "Group Break" for "*".
    static std::string DatumText(const std::string& datum);

private:
    TVxFBDataSet& lookup_;
    TExceptionTable current_;
};
