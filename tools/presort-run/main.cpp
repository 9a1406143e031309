// presort-run: runs the presort engine over a file of option sections and
// address records, as the close of issue writes them, and prints what the
// engine made of it.
//   presort-run --tables <folder> [--price-version N] [--presorted] <input>
// Lines before "[ADDRESS RECORDS]" are option lines, the lines after it
// address records. Exit status 0 when the sort succeeded, 1 when it failed,
// 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "presort/core/VxAddressList.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"

namespace {

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s --tables <folder> [--price-version N] [--presorted] <input>\n", program);
    return 2;
}

void DumpAddresses(const TVxAddressList& list) {
    std::printf("Addresses: %zu\n", list.Count());
    for (const TVxAddress& a : list.Items)
        std::printf("%06d %-5s %-4s %-2s %-4s %7d %5d%c kind %u firm %d list %d sublist %d %s%s\n", a.AddressId,
                    a.Zip.Str().c_str(), a.Zip4.Str().c_str(), a.DeliveryPoint.Str().c_str(),
                    a.CarrierRoute.Str().c_str(), a.WalkSequence, a.LotNumber, a.LotDirection, a.PieceKind,
                    a.FirmBundleNumber, a.ListNumber, a.SubListNumber, a.InCounty ? "in-county" : "out-county",
                    a.LettersAutomation ? " automation" : "");
}

}  // namespace

int main(int argc, char** argv) {
    std::string tables, input;
    int priceVersion = -1;
    bool presorted = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--tables") && i + 1 < argc) tables = argv[++i];
        else if (!std::strcmp(argv[i], "--price-version") && i + 1 < argc) priceVersion = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--presorted")) presorted = true;
        else if (argv[i][0] == '-' || !input.empty()) return Usage(argv[0]);
        else input = argv[i];
    }
    if (input.empty()) return Usage(argv[0]);
    std::ifstream in(input);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", input.c_str());
        return 2;
    }
    TVxPostalSort engine(tables);
    if (priceVersion >= 0) engine.PriceVersion = static_cast<std::uint8_t>(priceVersion);
    engine.PreSorted = presorted;
    engine.SetSortProgressCallback([](void*, const char* step) { std::fprintf(stderr, "step: %s\n", step); }, nullptr);
    std::printf("Engine: %s  Tables: %s\n", engine.GetVersion(), engine.GetTablesVersionText().c_str());
    bool addresses = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "[ADDRESS RECORDS]") addresses = true;
        const int ok = addresses && line[0] != '[' ? engine.AddAddressLine(line.c_str()) : engine.AddOptionLine(line.c_str());
        if (ok < 0) std::printf("line %d: %s\n", number, engine.ResultText());
    }
    const int result = engine.Sort();
    std::printf("Sort: %d %s\n", result, engine.ResultText());
    DumpAddresses(*engine.Context().AddressList);
    return result > 0 ? 0 : 1;
}
