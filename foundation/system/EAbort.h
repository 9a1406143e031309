// EAbort: the silent abort. A handler raises it to stop what it was asked
// to do without a message (a dialog that must stay open, say); callers that
// report failures to the user let it pass unreported.
#pragma once

#include "base/VxException.h"

class EAbort : public EVxException {
public:
    EAbort() : EVxException("Operation aborted") {}
};
