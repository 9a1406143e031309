// Turns a Firebird status vector into an EVxFBError with the engine's text.
#include "platform/fb/EVxFBError.h"

#include <ibase.h>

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
    throw EVxFBError(message, static_cast<int>(isc_sqlcode(sv)), static_cast<std::int64_t>(sv[1]), state);
}
