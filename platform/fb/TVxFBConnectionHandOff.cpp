// The one-owner hand-off of a connection (see TVxFBConnectionHandOff.h).
#include "platform/fb/TVxFBConnectionHandOff.h"

#include "platform/fb/EVxFBError.h"

TVxFBConnectionHandOff::TVxFBConnectionHandOff(TVxFBDatabase& db, std::thread::id receiver)
    : db_(db), previous_(db.Owner())
{
    db_.CheckOwner();
    db_.owner_.store(receiver);
}

TVxFBConnectionHandOff::~TVxFBConnectionHandOff() { db_.owner_.store(previous_); }
