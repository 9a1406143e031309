// Process-wide makers of the raw printer side.
#include "printengine/core/RawOutputSupport.h"

namespace {
RawOutputSupport& installed()
{
    static RawOutputSupport support;
    return support;
}
}  // namespace

void installRawOutputSupport(RawOutputSupport support) { installed() = std::move(support); }
const RawOutputSupport& rawOutputSupport() { return installed(); }
