// Every call into the database engine goes through one of these two. The
// engine opens its files and connections (the database, its lock files,
// sort files, a server's socket) without the close-on-exec mark, at any call
// that attaches or runs SQL; each call is followed by the mark, so no program
// started afterwards by any road inherits them (platform/os/Descriptors.h).
// A call that attaches also holds what it opened for this process alone: a
// forked copy of the program gives it up.
//
//   VxFBEngineCall(isc_dsql_fetch(status, &stmt, 3, area));
//   VxFBAttachCall([&] { return isc_attach_database(status, 0, name, &db, size, dpb); });
//
// The engine's pure helpers (isc_vax_integer, isc_event_block, fb_interpret
// ...) touch no file and need neither.
#pragma once

#include "platform/os/Descriptors.h"

#include <ibase.h>

// The result of a call that runs statements or ends something, once what it
// opened is marked.
inline ISC_STATUS VxFBEngineCall(ISC_STATUS result)
{
    vxos::KeepDescriptorsFromStartedPrograms();
    return result;
}

// A call that attaches a database, a service or an event queue.
template <class Attach>
ISC_STATUS VxFBAttachCall(Attach&& attach)
{
    ISC_STATUS result = 0;
    vxos::HoldWhatItOpens([&] { result = attach(); });
    return result;
}
