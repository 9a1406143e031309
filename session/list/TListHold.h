// TListHold: a list held to one program while a piece of work runs that
// must not run beside another connection (the close of issue). The hold
// keeps an attachment of its own and says so on it (the session context
// VX_LIST_HOLD, which other attachments read from the engine's monitoring
// tables) and, for a local list, in a note beside the file ("<list>.hold",
// locked while held), since the embedded engine refuses a second program
// the file before that program could ask the list. The holder's own list
// may be closed and opened again meanwhile (the servicing before a close
// does): the hold stands throughout, and only that list is let in. Both
// go with the holder however it ends: the engine drops a dead attachment
// with its context, the system drops a dead process's lock; nothing is
// written into the list.
//
// Every opening of a list asks HeldListHolder first (TPdmList::OpenList
// does) and refuses a held list with HeldListMessage, which names the work
// under way, who runs it, where and since when.
//
//   TListHold hold(list.dbcList, {"Close Issue", user, machine, now});
//   ... count the other programs connected: none may be ...
//   ... the work, to its commit ...
//   // the destructor (or Release) ends the hold
#pragma once

#include "base/VxCalendar.h"
#include "base/VxException.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TVxFBDatabase;

// Who holds a list to itself: the work under way, the user, the machine and
// when it began.
struct TListHolder {
    std::string work;
    std::string user;
    std::string machine;
    TDateTime since = 0;
};

// An opening refused because another program holds the list to itself.
class EListHeld : public EVxException {
public:
    using EVxException::EVxException;
};

// The refusal in the user's words.
std::string HeldListMessage(const TListHolder& holder);

// The holder of the list `db` is attached to, when a hold other than one
// taken for `db` itself holds it; none when no one does.
std::optional<TListHolder> HeldListHolder(TVxFBDatabase& db);
// The holder of the local list file `file` (the note beside it), when a
// live process holds it; none for a list on a server.
std::optional<TListHolder> HeldLocalListHolder(const std::string& file);

class TListHold {
public:
    // Holds the list `db` is attached to, on an attachment of the hold's
    // own, for as long as it lives: `db` may be closed and opened again
    // meanwhile. The note of a local list is made when its folder allows;
    // the hold stands on the attachment without it. Raises the engine's
    // error when the hold's attachment cannot be made.
    TListHold(TVxFBDatabase& db, TListHolder holder);
    ~TListHold();
    TListHold(const TListHold&) = delete;
    TListHold& operator=(const TListHold&) = delete;

    // Ends the hold (the destructor does too, and never raises).
    void Release();
    // The local note could not be made: other programs on this machine are
    // refused by the engine without the close named.
    bool WithoutNote() const { return withoutNote_; }

private:
    const TVxFBDatabase& holder_;
    std::unique_ptr<TVxFBDatabase> own_;  // the hold's attachment
    bool withoutNote_ = false;
    int noteFd_ = -1;
    std::string notePath_;
};
