// make-sample-list: writes a new list with N made-up subscribers.
//
//   make-sample-list <list.zcl> [count=1000] [seed=1]
//
// The template is the program folder's listmeta.zcb (this tool's folder).
#include "foundation/system/VxProgramData.h"
#include "tools/make-sample-list/SampleList.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s <list.zcl> [count] [seed]\n", argv[0]);
        return 2;
    }
    TSampleListOptions options;
    options.ListFile = argv[1];
    options.TemplateFile = TPVxProgramData().GetProgramFolder() + "/listmeta.zcb";
    try {
        if (argc > 2)
            options.Count = std::stoi(argv[2]);
        if (argc > 3)
            options.Seed = static_cast<std::uint32_t>(std::stoul(argv[3]));
        options.OnProgress = [](int written) { std::printf("%d subscribers\n", written); };
        const auto start = std::chrono::steady_clock::now();
        MakeSampleList(options);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%s: %d subscribers in %.1f s\n", options.ListFile.c_str(), options.Count, took.count());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-sample-list: %s\n", e.what());
        return 1;
    }
}
