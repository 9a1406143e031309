// TVxFBDatabase: one attachment to a Firebird database. A name without a
// host ("/data/list.zcl") opens the file with the embedded engine, no server
// needed; "host:path" or "host/port:path" goes to a Firebird server. Text
// travels in the connection character set WIN1252, as the program keeps it.
//
// Typical use:
//   TVxFBDatabase db;
//   db.DatabaseName = "/home/me/My Roriravidev/Weekly.zcl";
//   db.Connect();                       // or db.CreateDatabase() for a new file
//   TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadWrite);
//   TVxFBQuery q(db, tr);  ...           // see TVxFBQuery.h
//
// What is made on a database is made after it, so it goes first. A database
// destroyed while transactions, statements or datasets made on it live (one
// data module's transaction on another's connection) rolls them back, drops
// their statements and lets go of them: from then on they raise "Database
// not connected", and their own end no longer touches it. Savepoints,
// hand-offs and event alerters must not outlive it. Not copyable.
#pragma once

#include "platform/fb/TVxFBLogin.h"
#include "platform/fb/VxFBLocalName.h"

#include <cstdint>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class TVxFBTransaction;
class TVxFBQuery;

class TVxFBDatabase {
public:
    TVxFBDatabase();
    ~TVxFBDatabase();
    TVxFBDatabase(const TVxFBDatabase&) = delete;
    TVxFBDatabase& operator=(const TVxFBDatabase&) = delete;

    // Connection properties, read by Connect and CreateDatabase.
    std::string DatabaseName;
    // Login; the password is sent only to a server (embedded access needs none).
    TVxFBLogin Login = DefaultDatabaseLogin();
    std::string CharSet = "WIN1252";
    int SQLDialect = 3;
    // For a file being filled that is nobody's data yet. When set, Connect
    // and CreateDatabase write forced writes on or off into the file's
    // header: it stays so for every later attachment until set again.
    std::optional<bool> ForcedWrites;
    // Pages the engine caches for the file when this attachment is the
    // first on it; 0 keeps the file's own setting.
    int PageBuffers = 0;

    // Attaches; raises EVxFBError with the engine's message on failure.
    void Connect();
    // Creates DatabaseName as a new, empty database (dialect SQLDialect,
    // default character set CharSet) and stays attached to it.
    void CreateDatabase(int pageSize = 8192);
    // Rolls back every transaction still active on this attachment, drops
    // its statements, then detaches. Does nothing when not connected.
    void Disconnect();
    // Drops the attached database: its file goes and the attachment ends.
    // Refused while another attachment has it.
    void DropDatabase();
    bool Connected() const { return handle_ != 0; }

    // True when `name` addresses a server ("host:path", "host/port:path").
    static bool IsRemoteName(const std::string& name);
    bool IsRemote() const { return IsRemoteName(DatabaseName); }

    // Next value of a generator (GEN_ID(name, step)), taken outside any
    // transaction's control. `name` must be a plain identifier.
    std::int64_t Gen_Id(const std::string& generatorName, std::int64_t step = 1);  // step within 32 bits

    // Sets a value of this attachment's session context (RDB$SET_CONTEXT in
    // 'USER_SESSION'). The list database's change log takes the writer's
    // name from VX_USER_NAME and its batch from VX_BATCH_NAME.
    void SetSessionContext(const std::string& name, const std::string& value);

    // Number of attachments to this database (this one included).
    int AttachmentCount();

    // The native attachment handle (isc_db_handle) for this layer's classes.
    unsigned int* Handle() { return &handle_; }

    // One owner at a time. A connection handed to another thread (a worker
    // that runs a long step in the caller's transaction) may be used only by
    // that thread until it is handed back: every call of this attachment, its
    // transactions and statements from any other thread raises
    // EVxConnectionOwner instead of racing the owner on the one attachment.
    // No owner (the default) lets any thread use it.
    std::thread::id Owner() const { return owner_.load(); }
    // Raises when a thread other than the owner calls.
    void CheckOwner() const;

private:
    friend class TVxFBConnectionHandOff;
    std::atomic<std::thread::id> owner_ {};

public:

private:
    friend class TVxFBTransaction;
    friend class TVxFBQuery;
    void Register(TVxFBTransaction* tr);
    void Unregister(TVxFBTransaction* tr);
    void Register(TVxFBQuery* q);
    void Unregister(TVxFBQuery* q);
    std::string BuildDpb(bool create, int pageSize) const;
    // Drops the statements and rolls back the transactions made on it.
    void EndStatementsAndTransactions();

    unsigned int handle_ = 0;
    std::unique_ptr<TVxFBLocalName> localName_;  // while connected
    std::vector<TVxFBTransaction*> transactions_;
    std::vector<TVxFBQuery*> queries_;
};
