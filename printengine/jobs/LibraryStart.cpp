// What the job side of the library does when the library is loaded and
// unloaded: it becomes the engine's source of driver finders and form engines, and it gives
// back libxml2's and libxslt's global state at the end (never after a single
// document: the program's own XML readers share that state).
#include "printengine/jobs/FormPackageEngine.h"
#include "printengine/jobs/RawDriverFinder.h"

#include <libxml/parser.h>
#include <libxslt/xsltutils.h>

namespace {
struct LibraryStart {
    LibraryStart()
    {
        installRawDriverFinder();
        installFormPackageEngine();
    }
    ~LibraryStart()
    {
        xsltCleanupGlobals();
        xmlCleanupParser();
    }
};
const LibraryStart libraryStart;
}  // namespace
