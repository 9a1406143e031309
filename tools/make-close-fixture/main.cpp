// make-close-fixture: a list ready to close, for the sort-input tools,
// tests and the close benchmark.
//
//   make-close-fixture <list.zcl> [count=200 [seed=1]]
//
// The template is the program folder's listmeta.zcb, the ZIPs and routes
// those of the program folder's postal tables (see CloseFixture.h).
#include "foundation/system/VxProgramData.h"
#include "tools/make-close-fixture/CloseFixture.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s <list.zcl> [count [seed]]\n", argv[0]);
        return 2;
    }
    TCloseFixtureOptions options;
    options.ListFile = argv[1];
    options.TemplateFile = TPVxProgramData().GetProgramFolder() + "/listmeta.zcb";
    try {
        if (argc > 2) options.Count = std::stoi(argv[2]);
        if (argc > 3) options.Seed = static_cast<std::uint32_t>(std::stoul(argv[3]));
        MakeCloseFixture(options);
        std::printf("%s: %d subscribers ready to close\n", options.ListFile.c_str(), options.Count);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-close-fixture: %s\n", e.what());
        return 1;
    }
}
