// A C++ caller of the shared object, as the program is: the engine's
// exceptions leave the flat functions and are caught by their own classes,
// although the library exports nothing but its C interface.
#include "printengine/core/PrintEngineExceptions.h"
#include "printengine/core/vxPrintEngine.h"

#include <cstdio>

int main()
{
    void* pe = nullptr;
    new_PrintEngine(&pe);
    int failures = 0;
    try {
        pe_getPageCount(pe);
        std::fprintf(stderr, "pe_getPageCount without a page engine raised nothing\n");
        ++failures;
    } catch (const PageEngineMissingException&) {
        // expected
    } catch (...) {
        std::fprintf(stderr, "pe_getPageCount raised something other than PageEngineMissingException\n");
        ++failures;
    }
    try {
        pe_selectPrinter(pe, "gdi", "");
        ++failures;
    } catch (const InvalidStateException&) {
        // OutputDestinationMissingException, caught by its base
    } catch (...) {
        ++failures;
    }
    del_PrintEngine(&pe);
    return failures;
}
