// make-close-fixture: a list ready to close, for the sort-input tools,
// tests and the close benchmark.
//
//   make-close-fixture <list.zcl>                 the committed 500-subscriber fixture,
//                                                 built from testdata/closeissue/close500.sql
//   make-close-fixture <list.zcl> count [seed] [--variety|--daily]
//                                                 a generated list (seed 1 when not given),
//                                                 with the committed fixture's cases; --daily:
//                                                 with them, closed once by the program and a
//                                                 week's changes after (DailyClose.h)
//   make-close-fixture --sql <out.sql>            the committed fixture's rows as SQL
//
// The template is the program folder's listmeta.zcb, the ZIPs and routes
// those of the program folder's postal tables (see CloseFixture.h).
#include "foundation/system/VxProgramData.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/os/StandardOutput.h"
#include "tools/make-close-fixture/CloseFixture.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

const std::string kCommittedSql = std::string(VX_SOURCE_DIR) + "/testdata/closeissue/close500.sql";

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s <list.zcl> [count [seed] [--variety|--daily]]\n       %s --sql <out.sql>\n", program,
                 program);
    return 2;
}

}  // namespace

static int MakeFixture(int argc, char** argv)
{
    const bool variety = argc > 3 && std::string(argv[argc - 1]) == "--variety";
    const bool daily = argc > 3 && std::string(argv[argc - 1]) == "--daily";
    if (variety || daily) --argc;
    if (argc < 2 || argc > 4) return Usage(argv[0]);
    const std::string templateFile = TPVxProgramData().GetProgramFolder() + "/listmeta.zcb";
    try {
        if (std::string(argv[1]) == "--sql") {
            if (argc != 3) return Usage(argv[0]);
            std::ofstream out(argv[2], std::ios::binary);
            if (!out) throw std::runtime_error(std::string("Unable to write ") + argv[2]);
            WriteCommittedFixtureSql(templateFile, out);
            out.close();
            if (!out) throw std::runtime_error(std::string("Unable to write ") + argv[2]);
            std::printf("%s: the committed fixture's rows\n", argv[2]);
            return 0;
        }
        if (argc == 2 && !variety && !daily) {
            MakeCommittedFixture(argv[1], templateFile, kCommittedSql);
            std::printf("%s: the committed fixture, 500 subscribers ready to close\n", argv[1]);
            return 0;
        }
        TCloseFixtureOptions options;
        options.ListFile = argv[1];
        options.TemplateFile = templateFile;
        options.Count = std::stoi(argv[2]);
        options.Variety = variety;
        options.Daily = daily;
        if (argc > 3) options.Seed = static_cast<std::uint32_t>(std::stoul(argv[3]));
        MakeCloseFixture(options);
        std::printf("%s: %d subscribers ready to close%s\n", options.ListFile.c_str(), options.Count,
                    daily ? ", closed once before with a week's changes after" : "");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-close-fixture: %s\n", e.what());
        return 1;
    }
}

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    vxos::CheckStandardOutput();
    PrepareEmbeddedEngine();
    return vxos::FinishStandardOutput(MakeFixture(argc, argv));
}
