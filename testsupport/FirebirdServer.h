// TFirebirdServer: a Firebird server of one test, started from the system's
// server binary with everything of its own in a temporary folder: its
// firebird.conf (127.0.0.1 and a free port), its security database with a
// SYSDBA password of its own, its lock and temporary folders. Stopped and
// removed with the object. Neither the server nor the isql-fb that makes its
// security database opens the system's security3.fdb: an engine with other
// lock files may hold that one (a Firebird service of the machine, another
// test's engine), and the users made here are this server's alone. Clients reach a database of the folder as
// Name(file): "127.0.0.1/<port>:<path>".
#pragma once

#include "testsupport/VxTempFolder.h"

#include <string>

#include <sys/types.h>

class TFirebirdServer {
public:
    // Raises std::runtime_error when the server cannot be started.
    TFirebirdServer();
    ~TFirebirdServer();
    TFirebirdServer(const TFirebirdServer&) = delete;
    TFirebirdServer& operator=(const TFirebirdServer&) = delete;

    // True when the server binary is installed.
    static bool Available();

    int Port() const { return port_; }
    const std::string& Password() const { return password_; }
    // A path in the server's folder.
    std::string File(const std::string& name) const { return folder_.File(name); }
    // The connection name of a database file.
    std::string Name(const std::string& file) const;

private:
    VxTempFolder folder_;
    int port_ = 0;
    std::string password_;
    pid_t pid_ = -1;
};
