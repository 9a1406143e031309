// TVxFBConnectionHandOff: hands a connection (with every transaction and
// statement on it) to one other thread for the life of the object, and back
// to its previous owner when the object ends. Made and ended by the thread
// that owns the connection; while the hand-off lasts that thread's own calls
// raise EVxConnectionOwner. The receiving thread must have finished with the
// connection before the object ends (the caller waits for it first).
#pragma once

#include "platform/fb/TVxFBDatabase.h"

#include <thread>

class TVxFBConnectionHandOff {
public:
    // Raises EVxConnectionOwner when the calling thread does not own `db`.
    TVxFBConnectionHandOff(TVxFBDatabase& db, std::thread::id receiver);
    ~TVxFBConnectionHandOff();
    TVxFBConnectionHandOff(const TVxFBConnectionHandOff&) = delete;
    TVxFBConnectionHandOff& operator=(const TVxFBConnectionHandOff&) = delete;

private:
    TVxFBDatabase& db_;
    std::thread::id previous_;
};
