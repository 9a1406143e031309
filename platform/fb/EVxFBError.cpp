// Turns a Firebird status vector into an EVxFBError with the engine's text.
#include "platform/fb/EVxFBError.h"

#include <ibase.h>

#include <cerrno>
#include <cstring>

namespace {

// A server sends the system's error in its words, as its C library gives
// them; the one the program asks about is a file that is not there.
constexpr const char* kNoSuchFile = "No such file or directory";

// The first operating system error the status vector carries: its code
// from a local engine, its words from a server.
int SystemErrorOf(const ISC_STATUS* sv)
{
    for (const ISC_STATUS* p = sv; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p;
        if (kind == isc_arg_unix) return static_cast<int>(p[1]);
        if (kind == isc_arg_interpreted && std::strcmp(reinterpret_cast<const char*>(p[1]), kNoSuchFile) == 0)
            return ENOENT;
        p += kind == isc_arg_cstring ? 3 : 2;
    }
    return 0;
}

}  // namespace

void VxFBCheckStatus(const long* status, const char* context)
{
    const ISC_STATUS* sv = reinterpret_cast<const ISC_STATUS*>(status);
    if (!(sv[0] == 1 && sv[1] != 0)) return;

    std::string message;
    if (context && *context) {
        message = context;
        message += ": ";
    }
    char line[1024];
    const ISC_STATUS* walk = sv;
    bool first = true;
    while (fb_interpret(line, sizeof line, &walk) > 0) {
        if (!first) message += '\n';
        message += line;
        first = false;
    }
    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, sv);
    throw EVxFBError(message, static_cast<int>(isc_sqlcode(sv)), static_cast<std::int64_t>(sv[1]), state,
                     SystemErrorOf(sv));
}
