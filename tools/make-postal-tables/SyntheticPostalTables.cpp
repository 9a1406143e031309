// Writer of the synthetic postal reference files (see SyntheticPostalTables.h).
#include "tools/make-postal-tables/SyntheticPostalTables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "presort/core/VxPostalTables.h"

namespace {

// CityName and SyntheticCountyName take remainders by 20, the length of this list; the two must
// change together. The same holds for States and 15.
const char* const Syllables[] = {"MAP", "LE", "FORD", "BROOK", "HAR", "TON", "WIL", "LOW", "DALE", "RID",
                                 "GE", "SPRING", "FIELD", "OAK", "VIL", "LA", "MILL", "PORT", "STONE", "BUR"};
const char* const States[] = {"NY", "PA", "OH", "VA", "GA", "TX", "IL", "WI", "MN", "CO", "AZ", "CA", "WA", "OR", "MT"};

// Builds a name from the prefix alone: 100 gives "MAP" and "TON", and 102, divisible by 3, gets a
// third syllable: "FORDTONVIL". Names can repeat (500 is MAPTON too), so they do not identify a
// prefix.
std::string CityName(int prefix) {
    std::string name = std::string(Syllables[prefix % 20]) + Syllables[(prefix / 20) % 20];
    if (prefix % 3 == 0) name += Syllables[(prefix / 7) % 20];
    return name;
}

std::string Zip5(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%05d", value);
    return buf;
}

// Holds all blocks as one run of bytes that starts as zeros, so an entry nobody sets reads as 0.
// The Put methods that take a block number find their place through At.
class Image {
public:
    Image() : bytes_(vxpt::BlocksSize, 0) {}
    // The index counts 16-bit entries, not bytes. memcpy spares any need for alignment and writes
    // the machine's own byte order.
    void PutInt16(int block, std::size_t index, int value) {
        const std::int16_t v = static_cast<std::int16_t>(value);
        std::memcpy(At(block, index * 2, 2), &v, 2);
    }
    void PutFlag(int block, std::size_t index, bool value) { *At(block, index, 1) = value ? 1 : 0; }
    // One byte of the record goes to the length: size 6 holds five characters, such as the county
    // key "NY001".
    void PutText(int block, std::size_t recordSize, std::size_t index, const std::string& text) {
        PutShort(At(block, index * recordSize, recordSize), recordSize - 1, text);
    }
    // The matrix runs by origin, then destination, with two bytes per pair.
    void PutZone(std::size_t origin, std::size_t destination, char zone, char indicator) {
        std::uint8_t* cell = At(21, (origin * vxpt::PrefixCount + destination) * 2, 2);
        cell[0] = static_cast<std::uint8_t>(zone);
        cell[1] = static_cast<std::uint8_t>(indicator);
    }
    // Writes a length byte and then the characters. The capacity leaves out the length byte, so
    // the field takes capacity + 1 bytes and the capacity must not exceed 255. Longer text is cut
    // silently.
    static void PutShort(std::uint8_t* at, std::size_t capacity, const std::string& text) {
        const std::size_t len = std::min(capacity, text.size());
        at[0] = static_cast<std::uint8_t>(len);
        std::memcpy(at + 1, text.data(), len);
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    // Offset and size are in bytes. The check keeps a write from spilling into the next block,
    // where it would go unnoticed.
    std::uint8_t* At(int block, std::size_t offset, std::size_t size) {
        if (offset + size > vxpt::BlockSizes[block]) throw std::runtime_error("synthetic tables: write past block end");
        return bytes_.data() + vxpt::BlockStart(block) + offset;
    }
    std::vector<std::uint8_t> bytes_;
};

// A record's position in the list is the number the blocks refer to, so records may only be
// appended once a number has been handed out.
struct Destination {
    std::string Name, Code, Tag;
};

// A stream that failed to open stays failed through the write, so this one check covers both
// cases.
void WriteFileOrThrow(const std::filesystem::path& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// The ZIP's prefix must be in tables.Prefixes, which must be ascending for the binary search. Each
// SCF has two counties, for even and odd ZIPs: 10001 lies in SCF 0 and ADC 0, giving 0 * 2 + 1 and
// "NY001".
std::string SyntheticCountyKey(const SyntheticPostalTables& tables, const std::string& zip) {
    const int prefix = std::stoi(zip.substr(0, 3));
    const auto it = std::lower_bound(tables.Prefixes.begin(), tables.Prefixes.end(), prefix);
    const std::size_t p = static_cast<std::size_t>(it - tables.Prefixes.begin());
    const int county = tables.ScfOfPrefix[p] * 2 + (std::stoi(zip.substr(3, 2)) % 2);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%s%03d", States[tables.AdcOfPrefix[p] % 15], county % 1000);
    return buf;
}

// Uses just the number after the two state letters: "NY045" gives 45, hence syllables 5 and 2 and
// "TONFORD COUNTY".
std::string SyntheticCountyName(const std::string& countyKey) {
    const int number = std::stoi(countyKey.substr(2));
    return std::string(Syllables[number % 20]) + Syllables[(number / 20) % 20] + " COUNTY";
}

// Builds areas, destination records, blocks and name table in memory before writing the three
// files, so an error while building leaves the folder untouched. The returned tables describe the
// same data as the files.
SyntheticPostalTables WriteSyntheticPostalTables(const std::string& folder, const SyntheticPostalOptions& options) {
    // The limit is 900 prefixes (100 to 999) with 99 ZIPs each, ending in 01 to 99.
    const int zipCount = std::clamp(options.ZipCount, 1, 900 * 99);
    // Aims at 47 ZIPs per prefix, rounded up: 1000 ZIPs give 1046 / 47 = 22 prefixes. The minimum
    // of four fills one whole ADC.
    const int prefixCount = std::clamp((zipCount + 46) / 47, 4, 900);
    SyntheticPostalTables t;

    // Areas: SCFs of two neighbouring prefixes, ADCs of two SCFs.
    for (int i = 0; i < prefixCount; ++i) {
        // Spreads the prefixes evenly: 22 of them start 100, 140, 181. With at most 900 they stay
        // distinct and ascending, as SyntheticCountyKey needs.
        t.Prefixes.push_back(100 + (i * 900) / prefixCount);
        t.ScfOfPrefix.push_back(i / 2);
        t.AdcOfPrefix.push_back(i / 4);
    }
    const int scfCount = t.ScfOfPrefix.back() + 1, adcCount = t.AdcOfPrefix.back() + 1;

    // Record 0 is blank, so a 0 in a block points to no real destination.
    std::vector<Destination> dests{{"", "", ""}};
    t.ScfRecordBase = 1;
    for (int s = 0; s < scfCount; ++s) {
        // An SCF is named after its first prefix, and s / 2 is its ADC, so both get the same
        // state.
        const int p = t.Prefixes[s * 2];
        dests.push_back({"SCF " + CityName(p) + " " + States[(s / 2) % 15] + " " + std::to_string(p),
                         std::to_string(p), "SCF" + std::to_string(p)});
    }
    t.AdcRecordBase = static_cast<int>(dests.size());
    for (int a = 0; a < adcCount; ++a) {
        const int p = t.Prefixes[a * 4];
        // The last digit separates the kinds of record for one prefix: 10001 here, then 10002,
        // 10003 and 10004 in the loops below.
        dests.push_back({"ADC " + CityName(p) + " " + States[a % 15] + " " + std::to_string(p), Zip5(p * 100 + 1),
                         "ADC" + std::to_string(p)});
    }
    t.AadcRecordBase = static_cast<int>(dests.size());
    for (int a = 0; a < adcCount; ++a) {
        const int p = t.Prefixes[a * 4];
        dests.push_back({"AADC " + CityName(p) + " " + States[a % 15], Zip5(p * 100 + 2), "AADC" + std::to_string(p)});
    }
    t.MixedAdcRecordBase = static_cast<int>(dests.size());
    for (int a = 0; a < adcCount; ++a) {
        const int p = t.Prefixes[a * 4];
        dests.push_back({"MXD " + CityName(p) + " " + States[a % 15], Zip5(p * 100 + 3), "MXD" + std::to_string(p)});
    }
    t.OmxRecordBase = static_cast<int>(dests.size());
    for (int a = 0; a < adcCount; ++a) {
        const int p = t.Prefixes[a * 4];
        dests.push_back({"OMX " + CityName(p) + " " + States[a % 15], Zip5(p * 100 + 4), "OMX" + std::to_string(p)});
    }

    Image img;
    // Per prefix.
    for (int i = 0; i < prefixCount; ++i) {
        // A record number is the base of its kind plus the area number, which relies on the loops
        // above having appended one record per area in order.
        const int p = t.Prefixes[i], scf = t.ScfRecordBase + t.ScfOfPrefix[i], adc = t.AdcRecordBase + t.AdcOfPrefix[i];
        const int aadc = t.AadcRecordBase + t.AdcOfPrefix[i], mxd = t.MixedAdcRecordBase + t.AdcOfPrefix[i];
        for (int block : {2, 3, 5, 6, 7, 38}) img.PutInt16(block, p, scf);
        for (int block : {4, 9, 30, 35}) img.PutInt16(block, p, adc);
        for (int block : {11, 36}) img.PutInt16(block, p, aadc);
        for (int block : {37, 39}) img.PutInt16(block, p, mxd);
        // This block, like 12, 17 and 33, takes area numbers counted from 1 instead of record
        // numbers.
        img.PutInt16(8, p, t.ScfOfPrefix[i] + 1);
        img.PutInt16(12, p, t.AdcOfPrefix[i] + 1);
        img.PutInt16(17, p, i % 3 == 0 ? t.ScfOfPrefix[i] + 1 : 0);
        img.PutFlag(18, p, true);
        img.PutInt16(28, p, p);
        img.PutFlag(29, p, i % 2 == 0);
        img.PutInt16(33, p, t.AdcOfPrefix[i] + 1);
    }
    // Zone chart and OMX matrix over every pair of used prefixes.
    for (int o = 0; o < prefixCount; ++o)
        for (int d = 0; d < prefixCount; ++d) {
            // The zone grows with the distance between SCF numbers: the same SCF gives "1", SCFs 0
            // and 3 give "4", and a distance of 7 or more gives "8".
            const int distance = std::abs(t.ScfOfPrefix[o] - t.ScfOfPrefix[d]);
            const char zone = static_cast<char>('1' + std::min(distance, 7));
            const bool marked = (t.Prefixes[o] + t.Prefixes[d]) % 11 == 0;
            img.PutZone(t.Prefixes[o], t.Prefixes[d], zone, marked ? 'b' : ' ');
            // Each marked pair also gets an exception line of 22 characters. Prefixes 100 and 120
            // add up to 220, divisible by 11, and give 10000, 10099, 12000, 12049, a "0" and a
            // zone from 3 to 8; the range covers just the lower half of the destination prefix.
            if (marked)
                t.ZoneExceptionLines.push_back(Zip5(t.Prefixes[o] * 100) + Zip5(t.Prefixes[o] * 100 + 99) +
                                               Zip5(t.Prefixes[d] * 100) + Zip5(t.Prefixes[d] * 100 + 49) + "0" +
                                               std::string(1, static_cast<char>('3' + (o + d) % 6)));
            // Pairs within one ADC keep the 0 of the fresh image.
            if (t.AdcOfPrefix[o] != t.AdcOfPrefix[d])
                img.PutInt16(24, static_cast<std::size_t>(t.Prefixes[o]) * vxpt::PrefixCount + t.Prefixes[d],
                             t.OmxRecordBase + t.AdcOfPrefix[d]);
        }
    // Per ZIP. Each 5-digit scheme is a destination record of its own,
    // after the OMX records, named and coded after its first ZIP.
    t.SchemeRecordBase = static_cast<int>(dests.size());
    int scheme = 0;  // destination record of the ZIP's 5-digit scheme
    std::vector<std::string> cityRecords;
    for (int i = 0, done = 0; i < prefixCount; ++i) {
        // The first prefixes take the remainder: 1000 ZIPs over 22 prefixes give ten of them 46
        // and the others 45.
        const int inPrefix = zipCount / prefixCount + (i < zipCount % prefixCount ? 1 : 0);
        const int p = t.Prefixes[i];
        for (int j = 0; j < inPrefix; ++j, ++done) {
            // Spreads the endings from 01 to 99: with 46 ZIPs they run 01, 03, 05 and so on up to
            // 99. As a prefix gets at most 99 ZIPs, no two coincide.
            const int zip = p * 100 + 1 + (inPrefix > 1 ? j * 98 / (inPrefix - 1) : 0);
            const std::string z = Zip5(zip);
            t.Zips.push_back(z);
            const std::string city = CityName(p), state = States[t.AdcOfPrefix[i] % 15];
            // An odd j reuses the record of the ZIP before it. Since j = 0 opens a new one, no
            // scheme spans two prefixes.
            if (j % 2 == 0) {  // 5-digit scheme groups of two ZIPs
                scheme = static_cast<int>(dests.size());
                dests.push_back({city + " " + state + " " + z, z, "5DS" + z});
            }
            img.PutInt16(1, zip, scheme);
            // Unlike block 1, this one and blocks 25 and 26 name the scheme for some ZIPs only and
            // hold 0 for the rest.
            img.PutInt16(16, zip, j % 3 == 0 ? scheme : 0);
            img.PutInt16(25, zip, j % 4 == 0 ? scheme : 0);
            img.PutInt16(26, zip, j % 3 == 1 ? scheme : 0);
            img.PutInt16(27, zip, zip % 1000);
            img.PutInt16(32, zip, j + 1);
            img.PutFlag(19, zip, j % 7 != 6);
            img.PutFlag(20, zip, j % 5 == 0);
            img.PutText(22, 32, zip, city + " " + state + " " + z);
            // The key can be made here because the prefix and area lists are already complete.
            img.PutText(23, 6, zip, SyntheticCountyKey(t, z));
            img.PutText(34, 7, zip, "C" + z);
            cityRecords.push_back(z + city);
            // Delivery statistics: PO boxes, city routes, a rural route; sorted by ZIP and route.
            char line[32];
            // The routes must be added in the order B, C, R to keep the lines sorted within a ZIP.
            if (j % 5 == 0) {
                std::snprintf(line, sizeof line, "%sB001%5d", z.c_str(), 40 + zip % 60);
                t.DelStatLines.push_back(line);
            }
            for (int r = 1; r <= 1 + j % 4; ++r) {
                // Gives 150 to 599; the second number is 16 to 19 higher. ZIP 10001 and route 1
                // give 370048 % 450 = 148, so 298 and 314.
                const int residential = 150 + (zip * 37 + r * 11) % 450;
                std::snprintf(line, sizeof line, "%sC%03d%5d%5d", z.c_str(), r, residential, residential + 15 + r);
                t.DelStatLines.push_back(line);
            }
            if (j % 3 == 0) {
                std::snprintf(line, sizeof line, "%sR001%5d", z.c_str(), 80 + zip % 120);
                t.DelStatLines.push_back(line);
            }
        }
    }
    t.DestinationCount = static_cast<int>(dests.size());
    // The name table, sorted by its five-character key: a record per ZIP
    // (unused ones without a name), then the county records ("NY045" and
    // its name), whose letter keys sort after every ZIP. The county records
    // take the places of the highest unused ZIPs.
    std::vector<std::string> counties;
    for (const std::string& z : t.Zips) counties.push_back(SyntheticCountyKey(t, z));
    // unique drops equal neighbours only, so the sort must come first.
    std::sort(counties.begin(), counties.end());
    counties.erase(std::unique(counties.begin(), counties.end()), counties.end());
    std::vector<std::string> names(vxpt::CityRecordCount);
    for (int z = 0; z < vxpt::CityRecordCount; ++z) names[z] = Zip5(z);
    // A used ZIP gets its city appended; a record still five characters long therefore marks an
    // unused ZIP.
    for (const std::string& record : cityRecords) names[std::stoi(record.substr(0, 5))] = record;
    std::vector<std::string> table;
    table.reserve(vxpt::CityRecordCount);
    int unusedToDrop = static_cast<int>(counties.size());
    // Walking down from the highest ZIP drops one unused record per county, which keeps the table
    // at CityRecordCount records while enough ZIPs are unused. The result is in descending order
    // until the reverse below.
    for (int z = vxpt::CityRecordCount - 1; z >= 0; --z) {
        if (unusedToDrop > 0 && names[z].size() == 5) {
            --unusedToDrop;
            continue;
        }
        table.push_back(names[z]);
    }
    std::reverse(table.begin(), table.end());
    for (const std::string& key : counties) table.push_back(key + SyntheticCountyName(key));
    for (std::size_t i = 0; i < table.size(); ++i) img.PutText(31, 32, i, table[i]);

    std::filesystem::create_directories(folder);
    const std::filesystem::path dir(folder);
    std::vector<std::uint8_t> file(vxpt::DestinationsOffset + dests.size() * vxpt::DestinationRecordSize, 0);
    const std::string header = options.ModelDate + " " + options.CityStateDate + " " + options.ZoneDate;
    // The copy stops at HeaderSize, so long date texts cannot run into the bytes set next.
    std::memcpy(file.data(), header.data(), std::min<std::size_t>(header.size(), vxpt::HeaderSize));
    file[vxpt::HeaderSize] = 'V';
    file[vxpt::HeaderSize + 1] = 'I';
    const std::int32_t headerNumber = options.HeaderNumber;
    // Copied from a fixed 32-bit value so that exactly four bytes are written.
    std::memcpy(file.data() + vxpt::HeaderSize + 2, &headerNumber, 4);
    std::memcpy(file.data() + vxpt::BlocksOffset, img.Bytes().data(), vxpt::BlocksSize);
    for (std::size_t k = 0; k < dests.size(); ++k) {
        std::uint8_t* rec = file.data() + vxpt::DestinationsOffset + k * vxpt::DestinationRecordSize;
        // Each field starts with its length byte: the name takes bytes 0 to 25, the code 26 to 31
        // and the tag 32 to 47. Longer names are cut at 25 characters.
        Image::PutShort(rec, 25, dests[k].Name);
        Image::PutShort(rec + 26, 5, dests[k].Code);
        Image::PutShort(rec + 32, 15, dests[k].Tag);
    }
    WriteFileOrThrow(dir / "PTDATA.FIL", reinterpret_cast<const char*>(file.data()), file.size());

    std::string text;
    // The lines carry no ending of their own; the file is opened in binary mode, so CR LF comes
    // out the same on every platform.
    for (const auto& l : t.DelStatLines) text += l + "\r\n";
    WriteFileOrThrow(dir / "XDELSTS.DAT", text.data(), text.size());
    text.clear();
    for (const auto& l : t.ZoneExceptionLines) text += l + "\r\n";
    WriteFileOrThrow(dir / "zexception.txt", text.data(), text.size());
    return t;
}
