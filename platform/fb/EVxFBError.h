// EVxFBError: a failure reported by the Firebird engine or client, carrying
// the engine's own message text and its codes, so callers can tell a unique
// key violation (SQLCODE -803) or a lock conflict from other failures.
#pragma once

#include "base/VxException.h"

#include <cstdint>
#include <string>

class EVxFBError : public EVxException {
public:
    EVxFBError(const std::string& message, int sqlCode, std::int64_t errorCode, std::string sqlState,
               int systemError = 0)
        : EVxException(message), sqlCode_(sqlCode), errorCode_(errorCode), sqlState_(std::move(sqlState)),
          systemError_(systemError) {}

    // The SQL code of the failure (-803 unique key, -901 and others).
    int SQLCode() const { return sqlCode_; }
    // The engine's first error code (isc_... / gds code).
    std::int64_t IBErrorCode() const { return errorCode_; }
    // The five-character SQLSTATE ("23000", "42000", ...).
    const std::string& SQLState() const { return sqlState_; }
    // The operating system's error behind it (ENOENT for a file the engine
    // or the server does not have), 0 when none was given.
    int SystemError() const { return systemError_; }

private:
    int sqlCode_;
    std::int64_t errorCode_;
    std::string sqlState_;
    int systemError_;
};

// A row another user changed (or deleted) since it was read, found when an
// optimistic edit was posted (TVxFBDataSet::SetOptimisticEdits).
class EVxFBRowChanged : public EVxException {
public:
    using EVxException::EVxException;
};

// A row another transaction still held when the row lock wait ran out
// (VxFBExecuteWaiting): nothing was written over it.
class EVxFBRowBusy : public EVxFBRowChanged {
public:
    using EVxFBRowChanged::EVxFBRowChanged;
};

// A connection used from a thread that does not own it (TVxFBDatabase::CheckOwner).
class EVxConnectionOwner : public EVxException {
public:
    using EVxException::EVxException;
};

// Throws EVxFBError when `status` (an ISC_STATUS vector) reports an error.
// `context` is put before the engine's message when not empty.
void VxFBCheckStatus(const long* status, const char* context = nullptr);
