// A C++ caller of the shared object, as the program is, making a table of
// mistakes with the job parsers' flat functions: each is refused with the
// library's exception naming the function (or, for the new_ functions, with
// no parser and a line on standard error), and the caller lives on to parse a
// job with a parser it made properly. Arguments: a work folder the test may
// create, the program folder (for the fonts).
#include "printengine/core/PrintEngineExceptions.h"
#include "printengine/jobs/vxPrintJobs.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <typeinfo>

#include <sys/stat.h>

namespace {
// Counts the failed checks and becomes the exit status. Its address also serves below as a pointer
// that is no handle.
int failures = 0;

// The first three outcomes are exceptions. NoParserMade requires a null result, and Nothing
// accepts whatever the call returns as long as it does not throw.
enum class Outcome { InvalidHandle, NullArgument, InvalidArgument, NoParserMade, Nothing };

// One mistake and what must come of it. The calls are stored, not made, so that run() can catch
// what they raise.
struct Case {
    const char* what;
    std::function<void*()> call;  // returns the parser a new_ function made
    Outcome expected;
    const char* function;  // the function the message must name
};

// The pointer form of dynamic_cast gives null for another type instead of throwing, and it accepts
// derived classes too.
template <class Expected> bool raisedAs(const std::exception& e) { return dynamic_cast<const Expected*>(&e) != nullptr; }

bool matches(const std::exception& e, Outcome expected)
{
    switch (expected) {
    case Outcome::InvalidHandle:
        return raisedAs<InvalidHandleException>(e);
    case Outcome::NullArgument:
        return raisedAs<NullArgumentException>(e);
    case Outcome::InvalidArgument:
        // The second test keeps a null-argument exception from passing as the general
        // invalid-argument one, so the two outcomes stay distinct.
        return raisedAs<InvalidArgumentException>(e) && !raisedAs<NullArgumentException>(e);
    // NoParserMade and Nothing expect no exception, so one that is raised can't match them.
    default:
        return false;
    }
}

// A case passes by returning early. Every other path, with or without an exception, prints its
// reason and falls through to the count at the end.
void run(const Case& c)
{
    // Written first: when a call ends the process, the log names it.
    std::fprintf(stderr, "-- %s\n", c.what);
    try {
        void* made = c.call();
        // For the new_ functions the null result is the sign of refusal; the line they write on
        // standard error is not checked here.
        if (c.expected == Outcome::NoParserMade && made == nullptr)
            return;
        if (c.expected == Outcome::Nothing)
            return;
        std::fprintf(stderr, "%s: raised nothing%s\n", c.what, made ? " and made a parser" : "");
    } catch (const PrintEngineException& e) {
        // Both must hold: the right kind of exception and a message that contains the name of the
        // flat function called.
        if (matches(e, c.expected) && std::strstr(e.what(), c.function))
            return;
        std::fprintf(stderr, "%s: raised %s \"%s\"\n", c.what, typeid(e).name(), e.what());
    } catch (const std::exception& e) {
        // Comes after the library's own type, which would otherwise be caught here and reported as
        // foreign.
        std::fprintf(stderr, "%s: raised %s \"%s\", no exception of the library\n", c.what, typeid(e).name(), e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: raised something that is no std::exception\n", c.what);
    }
    ++failures;
}

// The result for calls that make no parser, so that run() does not report one as made.
void* none() { return nullptr; }
// A valid callback that does nothing, which leaves the handle as the one mistake in its case.
void progress(int, int) {}
}  // namespace

int main(int argc, char** argv)
{
    const std::string work = argc > 1 ? argv[1] : "/tmp/vx-parser-calls";
    const std::string program = argc > 2 ? argv[2] : ".";
    // The result is ignored, because the folder may exist already.
    mkdir(work.c_str(), 0755);
    const std::string job = work + "/job.xml";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything parses it.
    std::ofstream(job) << "<?xml version=\"1.0\"?><printjob><report report=\"R\" list=\"L\"><settings>"
                          "<pagesize height=\"11\" width=\"8.5\"/><fixed rows=\"66\" characters=\"96\"/></settings>"
                          "<line>still printing</line></report></printjob>\n";
    void* engine = nullptr;
    new_PrintEngine(&engine);
    pe_setFontDirectory(engine, (program + "/fonts").c_str());
    // Without a printer the final job can't be judged, so the program stops here with a failing
    // status.
    if (pe_selectPrinter(engine, "gdi", ("file:" + work + "/out.pdf").c_str()) != 0)
        return 1;
    void* xp = nullptr;
    void* fp = nullptr;
    // These two stay valid through the whole table. They serve as good handles, as handles of the
    // wrong kind, and for the job at the end.
    new_XMLParser(&xp, engine);
    new_foParser(&fp, engine);
    void* deletedXml = nullptr;
    void* deletedFo = nullptr;
    new_XMLParser(&deletedXml, engine);
    // Made without an engine, which new_foParser accepts.
    new_foParser(&deletedFo, nullptr);
    // The variables keep their old values after this, and the cases use them as stale handles. As
    // xp and fp are still alive, a stale value can't be equal to either of them.
    del_XMLParser(deletedXml);
    del_foParser(deletedFo);
    // A readable address that was never a handle. It must be told from a real one without relying
    // on a crash, and it is a different mistake from null.
    void* const unknown = &failures;
    // Starts out non-null, so that a failing call which leaves the word alone can be noticed.
    void* made = &failures;  // new_ must write 0 here on failure
    // Shared by the cases that need a valid buffer and by the final check, where it has room for
    // "SUCCESS.".
    char buffer[64];
    const char* list = nullptr;

    // The lambdas capture by reference and run later, so "return made" gives the value after the
    // new_ call. The order matters at the end: the last case takes the engine away from xp, and a
    // new case that needs it must stand before that one.
    const Case cases[] = {
        {"new_XMLParser without a handle word", [&] { return new_XMLParser(nullptr, engine); }, Outcome::NoParserMade, ""},
        {"new_foParser without a handle word", [&] { return new_foParser(nullptr, engine); }, Outcome::NoParserMade, ""},
        {"new_XMLParser with an unknown engine", [&] { new_XMLParser(&made, unknown); return made; }, Outcome::NoParserMade, ""},
        {"new_foParser with a deleted parser for an engine", [&] { new_foParser(&made, deletedXml); return made; },
         Outcome::NoParserMade, ""},
        {"xml_Parse with a null parser", [&] { xml_Parse(nullptr, job.c_str()); return none(); }, Outcome::InvalidHandle, "xml_Parse"},
        {"xml_Parse with an unknown parser", [&] { xml_Parse(unknown, job.c_str()); return none(); }, Outcome::InvalidHandle, "xml_Parse"},
        {"xml_Parse with the XSL-FO parser", [&] { xml_Parse(fp, job.c_str()); return none(); }, Outcome::InvalidHandle, "xml_Parse"},
        {"fo_Parse with a null parser", [&] { fo_Parse(nullptr, job.c_str()); return none(); }, Outcome::InvalidHandle, "fo_Parse"},
        {"fo_Parse with an unknown parser", [&] { fo_Parse(unknown, job.c_str()); return none(); }, Outcome::InvalidHandle, "fo_Parse"},
        {"xml_Parse with a null file name", [&] { xml_Parse(xp, nullptr); return none(); }, Outcome::NullArgument, "xml_Parse"},
        {"fo_Parse with a null file name", [&] { fo_Parse(fp, nullptr); return none(); }, Outcome::NullArgument, "fo_Parse"},
        {"xml_StampForm with a null form file", [&] { xml_StampForm(xp, nullptr, "<data/>"); return none(); },
         Outcome::NullArgument, "xml_StampForm"},
        {"xml_StampForm with null data", [&] { xml_StampForm(xp, "form.zcf", nullptr); return none(); },
         Outcome::NullArgument, "xml_StampForm"},
        {"xml_GetLastErrorMessage into a null buffer", [&] { xml_GetLastErrorMessage(xp, nullptr, 10); return none(); },
         Outcome::NullArgument, "xml_GetLastErrorMessage"},
        {"fo_GetLastErrorMessage into a null buffer", [&] { fo_GetLastErrorMessage(fp, nullptr, 10); return none(); },
         Outcome::NullArgument, "fo_GetLastErrorMessage"},
        {"xml_GetErrorMessage into a buffer of length 0", [&] { xml_GetErrorMessage(xp, 1, 1, buffer, 0); return none(); },
         Outcome::InvalidArgument, "xml_GetErrorMessage"},
        {"xml_getReturnValues into a null buffer", [&] { xml_getReturnValues(xp, nullptr, 10); return none(); },
         Outcome::NullArgument, "xml_getReturnValues"},
        {"xml_GetPageLayouts without a list pointer",
         [&] { xml_GetPageLayouts(xp, work.c_str(), XML_LABEL_LAYOUTS, nullptr); return none(); },
         Outcome::NullArgument, "xml_GetPageLayouts"},
        {"xml_GetPageLayouts without a driver folder", [&] { xml_GetPageLayouts(xp, nullptr, XML_LABEL_LAYOUTS, &list); return none(); },
         Outcome::NullArgument, "xml_GetPageLayouts"},
        {"xml_SetPageLayout with a null name", [&] { xml_SetPageLayout(xp, XML_LABEL_LAYOUTS, nullptr); return none(); },
         Outcome::NullArgument, "xml_SetPageLayout"},
        {"xml_SetPrintEngine with an unknown engine", [&] { xml_SetPrintEngine(xp, unknown); return none(); },
         Outcome::InvalidHandle, "xml_SetPrintEngine"},
        {"fo_SetPrintEngine with a parser for an engine", [&] { fo_SetPrintEngine(fp, xp); return none(); },
         Outcome::InvalidHandle, "fo_SetPrintEngine"},
        {"xml_SetProgressCallback with an unknown parser", [&] { xml_SetProgressCallback(unknown, progress); return none(); },
         Outcome::InvalidHandle, "xml_SetProgressCallback"},
        {"del_XMLParser a second time", [&] { del_XMLParser(deletedXml); return none(); }, Outcome::InvalidHandle, "del_XMLParser"},
        {"del_foParser a second time", [&] { del_foParser(deletedFo); return none(); }, Outcome::InvalidHandle, "del_foParser"},
        {"del_XMLParser of the XSL-FO parser", [&] { del_XMLParser(fp); return none(); }, Outcome::InvalidHandle, "del_XMLParser"},
        {"xml_Parse with a deleted parser", [&] { xml_Parse(deletedXml, job.c_str()); return none(); },
         Outcome::InvalidHandle, "xml_Parse"},
        {"xml_GetErrorCode with a deleted parser", [&] { xml_GetErrorCode(deletedXml); return none(); },
         Outcome::InvalidHandle, "xml_GetErrorCode"},
        {"fo_getReturnValues with a deleted parser", [&] { fo_getReturnValues(deletedFo, buffer, sizeof buffer); return none(); },
         Outcome::InvalidHandle, "fo_getReturnValues"},
        {"del_XMLParser of a null handle", [&] { del_XMLParser(nullptr); return none(); }, Outcome::Nothing, ""},
        {"xml_SetPrintEngine with no engine", [&] { xml_SetPrintEngine(xp, nullptr); return none(); }, Outcome::Nothing, ""},
    };
    for (const Case& c : cases)
        run(c);
    // Checked once more after the table: the failed calls must have cleared the word, and no later
    // case may have set it.
    if (made != nullptr) {
        std::fprintf(stderr, "a failed new_ left the handle word as it was\n");
        ++failures;
    }

    // The caller is alive and its parser still prints a job.
    xml_SetPrintEngine(xp, engine);
    // The engine had to be set again first, because the last case detached it.
    xml_Parse(xp, job.c_str());
    xml_GetLastErrorMessage(xp, buffer, sizeof buffer);
    // The job has a single line, so success means the message and exactly one page.
    if (std::strcmp(buffer, "SUCCESS.") != 0 || pe_getPageCount(engine) != 1) {
        std::fprintf(stderr, "the job after the mistakes: \"%s\", %d pages\n", buffer, pe_getPageCount(engine));
        ++failures;
    }
    // The parsers go before the engine they print through. fp must still be valid although
    // del_XMLParser was tried on it, since an exception here would not be caught and would end the
    // program.
    del_XMLParser(xp);
    del_foParser(fp);
    del_PrintEngine(&engine);
    // The number includes the two checks made after the table, not just its cases.
    std::fprintf(stderr, "%d of %zu cases failed\n", failures, sizeof cases / sizeof cases[0]);
    return failures;
}
