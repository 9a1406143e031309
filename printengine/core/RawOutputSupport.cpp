// Process-wide makers of the raw printer side and of the form stamper.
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

#include "printengine/core/FormEngine.h"

namespace {
FormEngineMaker& installedFormMaker()
{
    static FormEngineMaker maker;
    return maker;
}
}  // namespace

void installFormEngineMaker(FormEngineMaker maker) { installedFormMaker() = std::move(maker); }
const FormEngineMaker& formEngineMaker() { return installedFormMaker(); }
