// At load the raw side of the library becomes the engine's maker of raw pages.
#include "printengine/raw/RawPageEngine.h"

namespace {
struct RawLibraryStart {
    RawLibraryStart() { installRawPageEngine(); }
};
const RawLibraryStart rawLibraryStart;
}  // namespace
