// A C++ caller of the shared object, as the program is: the engine's
// exceptions leave the flat functions and are caught by their own classes,
// although the library exports nothing but its C interface. A table of a
// caller's mistakes: each raises the library's exception with a message;
// none ends the process. Argument: a work folder the test may create.
#include "printengine/core/PrintEngineExceptions.h"
#include "printengine/core/GDIExceptions.h"
#include "printengine/core/vxPrintEngine.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>

#include <sys/stat.h>

namespace {
int failures = 0;

// Runs call; it must raise Expected (or a class derived from it) carrying a
// message that holds `mentions`.
template <class Expected> void expectRaise(const char* what, const std::function<void()>& call, const char* mentions)
{
    try {
        call();
        std::fprintf(stderr, "%s: raised nothing\n", what);
        ++failures;
    } catch (const Expected& e) {
        if (std::strlen(e.what()) == 0 || std::strstr(e.what(), mentions) == nullptr) {
            std::fprintf(stderr, "%s: message \"%s\" does not mention \"%s\"\n", what, e.what(), mentions);
            ++failures;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: raised %s (\"%s\"), not the expected class\n", what, typeid(e).name(), e.what());
        ++failures;
    } catch (...) {
        std::fprintf(stderr, "%s: raised something that is no std::exception\n", what);
        ++failures;
    }
}
}  // namespace

int main(int argc, char** argv)
{
    const std::string work = argc > 1 ? argv[1] : "/tmp/vx-exceptions-across-library";
    mkdir(work.c_str(), 0755);
    void* pe = nullptr;
    new_PrintEngine(&pe);
    if (!pe)
        return 1;
    void* const unknown = &failures;
    char buffer[16];
    const char* list = nullptr;

    // Handles.
    expectRaise<InvalidHandleException>("null handle", [] { pe_getPageCount(nullptr); }, "pe_getPageCount");
    expectRaise<InvalidHandleException>("unknown handle", [&] { pe_printDoc(unknown); }, "pe_printDoc");
    expectRaise<InvalidHandleException>("unknown handle, report name",
                                        [&] { pe_getReportName(unknown, buffer, sizeof buffer); }, "handle");
    // Texts, lists and buffers.
    expectRaise<NullArgumentException>("null document name", [&] { pe_setDocumentName(pe, nullptr); }, "document name");
    expectRaise<NullArgumentException>("null driver name", [&] { pe_selectPrinter(pe, nullptr, "x"); }, "driver name");
    expectRaise<NullArgumentException>("null printer", [&] { pe_selectPrinter(pe, "gdi", nullptr); }, "printer name");
    expectRaise<NullArgumentException>("null font folder", [&] { pe_setFontDirectory(pe, nullptr); }, "font directory");
    expectRaise<NullArgumentException>("null ranges", [&] { pe_printPageRanges(pe, nullptr); }, "page ranges");
    expectRaise<NullArgumentException>("null list pointer", [&] { pe_getAllPrinterNames(pe, work.c_str(), nullptr); },
                                       "list pointer");
    expectRaise<NullArgumentException>("null driver folder", [&] { pe_getAllPrinterNames(pe, nullptr, &list); },
                                       "driver directory");
    expectRaise<NullArgumentException>("null buffer", [&] { pe_getReportSite(pe, nullptr, 10); }, "buffer");
    expectRaise<InvalidArgumentException>("buffer length 0", [&] { pe_getReportDate(pe, buffer, 0); }, "length");
    expectRaise<NullArgumentException>("null progress buffer", [] { fo_GetProgressText(7, 1, nullptr, 10); }, "buffer");
    // Printers, files and drivers.
    expectRaise<PageEngineMissingException>("no printer yet", [&] { pe_getPageCount(pe); }, "printer");
    expectRaise<OutputDestinationMissingException>("no printer and no file", [&] { pe_selectPrinter(pe, "gdi", ""); },
                                                   "printer");
    const std::string unwritable = "file:" + work + "/no-such-folder/out.pdf";
    expectRaise<OutputFileException>("unwritable file: printer",
                                     [&] { pe_selectPrinter(pe, "gdi", unwritable.c_str()); }, "no-such-folder");
    expectRaise<DriverFinderMissingException>("raw driver before the list", [&] {
        pe_selectPrinter(pe, "Zebra", (work + "/raw.out").c_str());
    }, "driver");
    pe_closePrinter(pe);
    pe_getAllPrinterNames(pe, work.c_str(), &list);
    // NoSuchDriverException once raw drivers can be listed, else DriverFinderMissingException.
    expectRaise<PrintEngineException>("unknown driver", [&] {
        pe_selectPrinter(pe, "Nobody", (work + "/raw2.out").c_str());
    }, "Nobody");
    pe_closePrinter(pe);
    // Huge page ranges on a printer with no pages: nothing to print, nothing raised.
    const std::string pdf = "file:" + work + "/empty.pdf";
    if (pe_selectPrinter(pe, "gdi", pdf.c_str()) != 0 || pe_printPageRanges(pe, "1-2147483647,-5,99999999999") != 0) {
        std::fprintf(stderr, "huge page ranges were not taken\n");
        ++failures;
    }
    // The base catches them all.
    expectRaise<PrintEngineException>("caught by the base", [&] { pe_selectPrinter(pe, nullptr, nullptr); }, "pe_");

    // Deleting twice through two copies of one handle.
    void* copy = pe;
    del_PrintEngine(&pe);
    if (pe != nullptr)
        ++failures;
    del_PrintEngine(&pe);  // the caller's word holds 0: nothing to do
    expectRaise<InvalidHandleException>("second delete", [&] { del_PrintEngine(&copy); }, "del_PrintEngine");
    expectRaise<InvalidHandleException>("use after delete", [&] { pe_getPageWidth(copy); }, "pe_getPageWidth");
    del_PrintEngine(nullptr);
    return failures;
}
