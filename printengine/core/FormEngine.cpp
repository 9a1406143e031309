// The process-wide maker of form engines.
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
