// make-sample-list: writes a new list with N made-up subscribers, ready for
// the reports and for a close of issue: the subscribers on the postal
// tables' carrier routes, the newspaper and shopper schedules, sublists,
// inserts, sampling routes and the postal exception tables of the close
// fixture, so `Roriravidev close-issue` closes it as it comes; and what the
// listing reports read: messages, carriers with their issue statistics,
// memos, a contractor bill and earned income (SampleReportRows.h).
//
//   make-sample-list <list.zcl> [count=1000] [seed=1]
//
// The template is the program folder's listmeta.zcb (this tool's folder).
#include "foundation/system/VxProgramData.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/os/StandardOutput.h"
#include "tools/make-close-fixture/CloseFixture.h"
#include "tools/make-sample-list/SampleReportRows.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

static int MakeList(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s <list.zcl> [count] [seed]\n", argv[0]);
        return 2;
    }
    TCloseFixtureOptions options;
    options.ListFile = argv[1];
    options.TemplateFile = TPVxProgramData().GetProgramFolder() + "/listmeta.zcb";
    options.Count = 1000;
    try {
        if (argc > 2)
            options.Count = std::stoi(argv[2]);
        if (argc > 3)
            options.Seed = static_cast<std::uint32_t>(std::stoul(argv[3]));
        const auto start = std::chrono::steady_clock::now();
        MakeCloseFixture(options);
        try {
            WriteSampleReportRows(options.ListFile);
        } catch (...) {
            std::error_code ec;
            std::filesystem::remove(options.ListFile, ec);
            throw;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%s: %d subscribers in %.1f s\n", options.ListFile.c_str(), options.Count, took.count());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-sample-list: %s\n", e.what());
        return 1;
    }
}

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    vxos::CheckStandardOutput();
    PrepareEmbeddedEngine();
    return vxos::FinishStandardOutput(MakeList(argc, argv));
}
