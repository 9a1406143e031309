// make-qpv2-folder DIR [--addresses N] [--seed S] [--income N] [--statistics N]: writes DIR/QPDATA, a QPv2
// folder of two lists to import (see QP2Folder.h). Exit 0 when written,
// 1 when a file cannot be written, 2 on bad arguments.
#include "platform/os/StandardOutput.h"
#include "tools/make-qpv2-folder/QP2Folder.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// Returns the exit code for bad arguments, so that callers can write "return Usage()".
int Usage()
{
    std::fprintf(stderr, "usage: make-qpv2-folder DIR [--addresses N] [--seed S] [--income N] [--statistics N]\n");
    return 2;
}

// Accepts a text only when it is a whole decimal number, zero or more. For "12x" strtol stops at
// the x, and for an empty text end equals text; both are refused. `value` is set even then, so
// check the result first.
bool ParseNumber(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end && *end == '\0' && end != text && value >= 0;
}

}  // namespace

static int MakeFolder(int argc, char** argv)
{
    TQP2FolderOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long value = 0;
        // The test of i + 1 keeps argv[++i] in range. An option without its value falls through to
        // the last branch and gets the usage text.
        if ((arg == "--addresses" || arg == "--seed" || arg == "--income" || arg == "--statistics") && i + 1 < argc) {
            if (!ParseNumber(argv[++i], value)) return Usage();
            if (arg == "--addresses") options.Addresses = static_cast<int>(value);
            else if (arg == "--income") options.IncomeRecords = static_cast<int>(value);
            else if (arg == "--statistics") options.CarrierStatistics = static_cast<int>(value);
            else options.Seed = static_cast<std::uint32_t>(value);
        } else if (!arg.empty() && arg[0] != '-' && options.Folder.empty()) {
            options.Folder = arg;
        } else {
            return Usage();
        }
    }
    // The first seven addresses are fixed cases. MakeQP2Folder checks this too, but its exception
    // would end in exit code 1 instead of 2.
    if (options.Folder.empty() || options.Addresses < 7) return Usage();
    try {
        MakeQP2Folder(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-qpv2-folder: %s\n", e.what());
        return 1;
    }
    std::printf("%s: 2 lists, %d addresses each\n", options.Folder.c_str(), options.Addresses);
    return 0;
}

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    vxos::CheckStandardOutput();
    return vxos::FinishStandardOutput(MakeFolder(argc, argv));
}
