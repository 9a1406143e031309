// The "list info files" step: the records it reads, the order of its
// sections, and its postal sections: the saturation, sample and bundle
// table with the names of the 5-digit ZIP codes it touches, the postal
// exception tables, the delivery unit tables and the SHOPPER coverage.
#include "import/driver/TQP2Import.h"

#include "foundation/text/VxStrUtil.h"
#include "import/converters/ImportFieldRules.h"
#include "import/converters/ListInfoSections.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxStatusProgress.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using qp2::kSampleSize;
using qp2::kSaturationSize;
using qp2::kZipNameSize;
// These tables lie inside the general information record, so they are cut out by offset and not
// read from files of their own.
constexpr std::size_t kCarrierRouteTableOffset = 13242;
constexpr int kCarrierRouteEntries = 180;
constexpr std::size_t kCoverageOffset = 20483;
constexpr int kCoverageEntries = 80;
// A 5-character ZIP code and a 4-character route with their length bytes. The 80 entries starting
// at 20483 end at 21363.
constexpr std::size_t kCoverageEntrySize = 11;

// Tests the exact length and plain ASCII digits, so a text that passes can go to std::stol without
// throwing. Empty text fails for both lengths in use.
bool IsDigits(const std::string& text, std::size_t length)
{
    if (text.size() != length) return false;
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// A ZIP name file, read by record number (record z names ZIP code z).
class TZipNameFile {
public:
    explicit TZipNameFile(const std::string& fileName) : fileName_(fileName), in_(fileName, std::ios::binary)
    {
        // A missing name file is an error at once, not at the first lookup.
        if (!in_) throw EInOutError("Unable to open file " + fileName);
    }
    // The ZIP number is the record number counted from 0, so ZIP 00501 is read at 501 times the
    // record size. A number past the end throws and is not treated as a blank name.
    std::string Name(long zip)
    {
        TQP2Record record(kZipNameSize, '\0');
        // A stream left in a failed state would ignore the seek, so the state is reset before each
        // lookup.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(zip) * static_cast<std::streamoff>(kZipNameSize));
        if (!in_.read(record.data(), static_cast<std::streamsize>(kZipNameSize)))
            throw EInOutError("Read beyond end of file " + fileName_);
        // The first byte is the length, which leaves one character less than the record size.
        return ReadShortString(record, 0, kZipNameSize - 1);
    }

private:
    std::string fileName_;
    std::ifstream in_;
};

// Totals for the closing log line. They are kept in the section object, so Run can report them
// even when a cancel or an exception cuts the work short.
struct TSaturationCounts {
    int rows = 0, samples = 0, bundles = 0, names = 0;
};

// The saturation, sample and bundle section with its ZIP name rows.
class TSaturationSection {
public:
    // Opens both ZIP name files at once, so a missing one throws before Run starts, even if no
    // name would have been needed.
    TSaturationSection(TQP2Import& import, const TListInfoRecords& records)
        : import_(import), records_(records), dataFolder_(import.State.ImportDataFolder),
          userNames_(dataFolder_ + "qpuzcs.sys"), otherNames_(dataFolder_ + "qpxzcs.sys"),
          sat_(import.dmImport().DataSet("idsSatSmplBndl"))
    {
    }

    // Takes the rows from one of two sources. If the saturation file exists, its rows are written
    // first and the sample and bundle files then set flags on them; otherwise the table in the
    // general information record supplies rows and flags together, and the sample and bundle files
    // are not looked at.
    void Run()
    {
        import_.ImportStatusDialog->AddProgress("Doing Saturation, Sample and Bundle File");
        struct TDoneLine {
            TQP2Import& import;
            TSaturationCounts& c;
            // Writes the totals on every way out of Run, so a cancelled section still logs what it
            // did.
            ~TDoneLine()
            {
                import.ConversionLog.WriteLine("Done with Sample, Bundle and Saturation Table   Sat Count: " +
                                               std::to_string(c.rows) + "    Sample Count: " +
                                               std::to_string(c.samples) + "    Bundle Count: " +
                                               std::to_string(c.bundles) + "    5digit Zip Names: " +
                                               std::to_string(c.names));
                import.ConversionLog.WriteLine();
            }
        } doneLine {import_, counts_};

        const std::string satFile = FileName("satf");
        if (fs::exists(satFile)) {
            // Must come before the two marking passes, which look up the rows posted here and
            // cannot add any.
            ReadSaturationFile(satFile);
            // A cancel during one file keeps the next from being opened.
            if (!import_.Cancelled() && fs::exists(FileName("smpl")))
                MarkFromFile(FileName("smpl"), "SAMPLE_FLAG", counts_.samples, "Sample");
            if (!import_.Cancelled() && fs::exists(FileName("bndl")))
                MarkFromFile(FileName("bndl"), "BUNDLE_FLAG", counts_.bundles, "Bundle");
        } else {
            ReadCarrierRouteTable();
        }
    }

private:
    std::string FileName(const char* kind) const { return qp2::FileName(dataFolder_, kind, import_.State.ImportListCode); }

    // ZIP "00000" passes the 5-digit test but has no place among the name
    // marks: such a record is logged and left out.
    bool HasNamePlace(const std::string& zip, const std::string& carrierRoute)
    {
        // The text must already have passed IsFiveDigitZip, as std::stol throws on text without a
        // number.
        if (import_.State.ZipMap.Contains(std::stol(zip))) return true;
        import_.ConversionLog.WriteLine("Zip " + zip + " has no place among the 5digit Zip Names -- not converted: " +
                                        zip + "  " + carrierRoute);
        import_.ConversionLog.WriteLine();
        return false;
    }

    // Posts the name of a ZIP code the first time it is met and marks it, so many routes of one
    // ZIP code share one name row. The name comes from qpuzcs.sys and, if that is blank, from
    // qpxzcs.sys. If both are blank, the flag decides between "Unknown" and a blank name. Call
    // HasNamePlace first, so that the code has a place in ZipMap.
    void WriteZipName(const std::string& zip, bool unknownWhenBlank)
    {
        const long z = std::stol(zip);
        if (import_.State.ZipMap.IsMarked(z)) return;
        std::string name = userNames_.Name(z);
        if (TrimBlanks(name).empty()) name = otherNames_.Name(z);
        if (unknownWhenBlank && TrimBlanks(name).empty()) name = "Unknown";
        TImportDataSet& names = import_.dmImport().DataSet("idsZip5DGName");
        names.Append();
        names.SetString("ZIP_5DIGIT", zip);
        SetPrintableText(names, "NAME", name);
        names.Post();
        ++counts_.names;
        // Marked after the post, so a name that failed to post is not taken as present.
        import_.State.ZipMap.Mark(z);
    }

    // Each record needs a five-digit ZIP code and a count above 0. A record that fails is logged
    // if it has any ZIP text and passed over silently if it has none.
    void ReadSaturationFile(const std::string& fileName)
    {
        TQP2RecordFile file(fileName, kSaturationSize);
        TQP2Record r;
        while (!import_.CancelRequested() && file.ReadNext(r)) {
            const std::string zip = ReadShortString(r, 0, 5);
            const std::string carrierRoute = ReadShortString(r, 6, 4);
            const int count = ReadUInt16(r, 11);
            if (listinfo::IsFiveDigitZip(zip) && count > 0) {
                if (!HasNamePlace(zip, carrierRoute)) continue;
                // With false, a ZIP code that neither file names gets a blank name here, unlike in
                // ReadCarrierRouteTable.
                WriteZipName(zip, false);
                sat_.Append();
                sat_.SetString("ZIP_5DIGIT", zip);
                sat_.SetString("CARRT", carrierRoute);
                sat_.SetInteger("SATURATION_COUNT", count);
                sat_.Post();
                ++counts_.rows;
            } else if (!zip.empty()) {
                import_.ConversionLog.WriteLine("Bad Zip for Saturation Table or zero count: " + zip);
                import_.ConversionLog.WriteLine();
            }
        }
    }

    // The key of the saturation row of a ZIP code and carrier route; 0 when none.
    std::int64_t SaturationRow(const std::string& zip, const std::string& carrierRoute)
    {
        // Runs in the import's own transaction. If several rows share the ZIP code and route, the
        // order by makes the one with the lowest key the answer every time.
        TVxFBQuery q(dmList->dbcList, import_.dmImport().ibtImport);
        q.SetSQL("select first 1 SAT_SAMP_BUNDLE_ID from TBL_SAT_SAMP_BUNDLE where ZIP_5DIGIT = :zip and "
                 "CARRT = :carrt order by SAT_SAMP_BUNDLE_ID");
        q.ParamByName("zip").SetAsString(zip);
        q.ParamByName("carrt").SetAsString(carrierRoute);
        q.ExecQuery();
        const std::int64_t key = q.Eof() ? 0 : q.Fields(0).AsInteger();
        q.Close();
        return key;
    }

    // Serves both the sample and the bundle file; column says which flag to set and marks which
    // total to raise. It only edits rows that ReadSaturationFile made: a ZIP code and route
    // without a row is logged and passed over.
    void MarkFromFile(const std::string& fileName, const char* column, int& marks, const std::string& table)
    {
        TQP2RecordFile file(fileName, kSampleSize);
        TQP2Record r;
        while (!import_.CancelRequested() && file.ReadNext(r)) {
            const std::string zip = ReadShortString(r, 0, 5);
            const std::string carrierRoute = ReadShortString(r, 6, 4);
            if (!listinfo::IsFiveDigitZip(zip)) {
                if (!zip.empty()) {
                    import_.ConversionLog.WriteLine("Bad Zip for " + table + " Table: " + zip);
                    import_.ConversionLog.WriteLine();
                }
                continue;
            }
            const std::int64_t key = SaturationRow(zip, carrierRoute);
            if (key == 0) {
                import_.ConversionLog.WriteLine(table + " Table Record does not exist in the SAT table: " + zip +
                                                "  " + carrierRoute);
                continue;
            }
            // Opens the existing row by its key, so the post changes it instead of adding a second
            // one.
            sat_.EditKey(TVxFBValue::FromInt(key));
            sat_.SetFlag(column, ReadByte(r, 11) != 0);
            sat_.Post();
            ++marks;
        }
    }

    // Used when there is no saturation file. The entries begin like that file's records, and bytes
    // 13 and 14 add the sample and bundle flags, so no later marking pass is needed.
    void ReadCarrierRouteTable()
    {
        for (int n = 0; n < kCarrierRouteEntries; ++n) {
            // Leaves the loop only; the rows already posted stay counted and Run still logs them.
            if (import_.CancelRequested()) break;
            const TQP2Record r = records_.General.substr(kCarrierRouteTableOffset + kSaturationSize * n, kSaturationSize);
            const std::string zip = ReadShortString(r, 0, 5);
            const std::string carrierRoute = ReadShortString(r, 6, 4);
            const int count = ReadUInt16(r, 11);
            if (!(listinfo::IsFiveDigitZip(zip) && count > 0)) {
                if (!zip.empty()) {
                    import_.ConversionLog.WriteLine("Bad Zip for Carrier Route Table or Sat Count < 1: " + zip);
                    import_.ConversionLog.WriteLine();
                }
                continue;
            }
            if (!HasNamePlace(zip, carrierRoute)) continue;
            // The name is written before the route is tested, so a ZIP code whose route is not
            // four characters long still gets its name row but no saturation row.
            WriteZipName(zip, true);
            if (carrierRoute.size() != 4) continue;
            const bool sample = ReadByte(r, 13) != 0, bundle = ReadByte(r, 14) != 0;
            sat_.Append();
            sat_.SetString("ZIP_5DIGIT", zip);
            sat_.SetString("CARRT", carrierRoute);
            sat_.SetInteger("SATURATION_COUNT", count);
            sat_.SetFlag("SAMPLE_FLAG", sample);
            sat_.SetFlag("BUNDLE_FLAG", bundle);
            sat_.Post();
            ++counts_.rows;
            // A bool adds 0 or 1, so only flags that are set are counted.
            counts_.samples += sample;
            counts_.bundles += bundle;
        }
    }

    TQP2Import& import_;
    const TListInfoRecords& records_;
    // Must stay declared before the two name files: members are initialised in this order, and
    // both file names are built from it.
    std::string dataFolder_;
    TZipNameFile userNames_, otherNames_;
    TImportDataSet& sat_;
    TSaturationCounts counts_;
};

// ---- postal exception sections ----

enum TAccepted { acZip35, acZip5, acSackOrder };

// Describes one section as data, so that ConvertExceptionSection can handle them all. The offset
// counts from the start of the record passed with it. An entry is a length byte and five
// characters, 6 bytes, or 7 with the sack order byte.
struct TExceptionSection {
    int kind;               // POSTAL_EXCEPTION_ID
    int entries;
    std::size_t offset;
    std::size_t entrySize;  // 7: a sack order byte follows the text
    TAccepted accepted;
    const char* file;       // after "Doing "
    const char* countText;  // nullptr: no information lines
    const char* badText;
    const char* doneText;
};

// In the step's order; the SCF section reads its own record.
const TExceptionSection kCommingle2c {3, 150, 0, 6, acZip35, "2c Comingle File", nullptr,
                                      "Bad Zip for Comingle Table: ", "Done with 2c Comingle Table"};
// The tables adjoin, which helps to check an offset: 150 entries of 6 bytes end at 900, where this
// one starts, and its own 450 end at 3600, where the 3c exceptions start.
const TExceptionSection kException2c {1, 450, 900, 6, acZip35, "2c Exception File File",
                                      "2c Exception File File count: ", "Bad Zip for 2c Exception Table: ",
                                      "Done with 2c Exception Table"};
// At 7 bytes an entry, 210 entries take 1470 bytes and end at 9570, the start of the 3c sack
// order.
const TExceptionSection kSackOrder2c {4, 210, 8100, 7, acSackOrder, "2c Sack Order File",
                                      "2c Sack Order File File count: ", "Bad Zip for 2c Bundle Order Table: ",
                                      "Done with 2c Sack Order Table"};
// Accepts five digits only, while the 3c counterpart also takes three-digit codes. It ends at
// 22515, where that one begins.
const TExceptionSection kSkipSackTag2c {6, 150, 21615, 6, acZip5, "2c Sack Tag Exception File",
                                        "2c Sack Tag Exception File count: ",
                                        "Bad Zip for 2c Sack Tag Exception Table: ", "Done with 2c Skip Sack Tag Table"};
// Offset 0 is the start of the separate SCF record, not of the general information record; passing
// the wrong record would read the comingle entries.
const TExceptionSection kScfException2c {8, 150, 0, 6, acZip35, "2c SCF Exception File",
                                         "2c SCF Exception File count: ", "Bad Zip for 2c SCF Exception Table: ",
                                         "Done with 2c SCF Exception Table"};
const TExceptionSection kException3c {2, 450, 3600, 6, acZip35, "3c Exception File", "3c Exception File count: ",
                                      "Bad Zip for 3c Exception Table: ", "Done with 3c Exception Table"};
const TExceptionSection kSackOrder3c {5, 210, 9570, 7, acSackOrder, "3c Sack Order File", "3c Sack Order File count: ",
                                      "Bad Zip for 3c Bundle Order Table: ", "Done with 3c Sack Order Table"};
const TExceptionSection kSkipSackTag3c {7, 150, 22515, 6, acZip35, "3c Sack Tag Exception File",
                                        "3c Sack Tag Exception File count: ",
                                        "Bad Zip for 3c Sack Tag Exception Table: ", "Done with 3c Skip Sack Tag Table"};
// Forty entries of 6 bytes end at 19372, where the SHOPPER units start. Only five-digit codes
// count here; the SHOPPER section takes three digits too.
const TExceptionSection kDeliveryUnitNP {11, 40, 19132, 6, acZip5, "NP Delivery Unit File", nullptr,
                                         "Bad Zip for Delivery Unit Table: ", "Done with NP Delivery Unit Table"};
const TExceptionSection kDeliveryUnitShopper {10, 40, 19372, 6, acZip35, "SHOPPER Delivery Unit File", nullptr,
                                              "Bad Zip for Delivery Unit Table: ",
                                              "Done with SHOPPER Delivery Unit Table"};

// Goes from the widest rule to the narrowest. "12345" passes in every section, "123" in all but
// the acZip5 ones, and "OTHER" and "FRGN" only in a sack order.
bool IsAccepted(const std::string& text, TAccepted accepted)
{
    if (listinfo::IsFiveDigitZip(text)) return true;
    if (accepted == acZip5) return false;
    if (listinfo::IsThreeDigitZip(text)) return true;
    return accepted == acSackOrder && (text == "OTHER" || text == "FRGN");
}

// Walks the fixed number of entries in the given record and posts one row per accepted text. Empty
// entries are passed over silently, other refused texts are logged. A cancel ends the walk, but
// the closing line with the count so far is still written.
void ConvertExceptionSection(TQP2Import& import, const TExceptionSection& s, const TQP2Record& record)
{
    import.ImportStatusDialog->AddProgress(std::string("Doing ") + s.file);
    TImportDataSet& rows = import.dmImport().DataSet("idsPSTLExcptData");
    int count = 0;
    for (int n = 1; n <= s.entries; ++n) {
        if (import.CancelRequested()) break;
        // Shows progress at every fifth entry, and only for sections that have a count text.
        if (s.countText && n % 5 == 0) import.ImportStatusDialog->AddInformation(s.countText + std::to_string(n));
        // Entry 3 of the 2c sack order starts at 8100 + 2 * 7 = 8114; its order byte is 6 further
        // on, at 8120.
        const std::size_t entry = s.offset + s.entrySize * static_cast<std::size_t>(n - 1);
        const std::string text = ReadShortString(record, entry, 5);
        if (IsAccepted(text, s.accepted)) {
            rows.Append();
            rows.SetInteger("POSTAL_EXCEPTION_ID", s.kind);
            rows.SetString("DATUM", text);
            // Only the 7-byte entries have this byte. In a 6-byte table, the same offset would be
            // the length byte of the next entry.
            if (s.accepted == acSackOrder) rows.SetInteger("DATUM2", ReadByte(record, entry + 6));
            rows.Post();
            ++count;
        } else if (!text.empty()) {
            import.ConversionLog.WriteLine(s.badText + text);
            import.ConversionLog.WriteLine();
        }
    }
    import.ConversionLog.WriteLine(std::string(s.doneText) + "   Count: " + std::to_string(count));
    import.ConversionLog.WriteLine();
}

// Reads the coverage entries straight from the general information record. The data set is opened
// here on the import transaction and closed at the end, also after a cancel, which only leaves the
// loop.
void ConvertShopperCoverage(TQP2Import& import, const TQP2Record& general)
{
    import.ImportStatusDialog->AddProgress("Doing SHOPPER Coverage File");
    TImportDataSet& coverage = import.dmImport().DataSet("idsSHOPPERCoverage");
    coverage.Open(dmList->dbcList, import.dmImport().ibtImport);
    int count = 0;
    for (int n = 1; n <= kCoverageEntries; ++n) {
        if (import.CancelRequested()) break;
        // Entries are counted from 1: the second starts at 20494.
        const std::size_t entry = kCoverageOffset + kCoverageEntrySize * static_cast<std::size_t>(n - 1);
        const std::string zip = ReadShortString(general, entry, 5);
        const std::string carrierRoute = ReadShortString(general, entry + 6, 4);
        if (!listinfo::IsFiveDigitZip(zip)) {
            if (!zip.empty()) {
                import.ConversionLog.WriteLine("Bad Zip for SHOPPER Coverage Table: " + zip);
                import.ConversionLog.WriteLine();
            }
            continue;
        }
        coverage.Append();
        // The key is the position in the table, so a refused entry leaves a gap: entries 1 and 3
        // keep the keys 1 and 3.
        coverage.SetInteger("SHOPPER_COVERAGE_ID", n);
        coverage.SetString("ZIP5", zip);
        // The route is at most four characters, so the column always takes it.
        coverage.SetString("CARRT", carrierRoute.empty() ? "0" : carrierRoute);
        coverage.Post();
        ++count;
    }
    import.ConversionLog.WriteLine("Done with SHOPPER Coverage Table   Count: " + std::to_string(count));
    import.ConversionLog.WriteLine();
    coverage.Close();
}

}  // namespace

namespace listinfo {

// Shared through the listinfo namespace, so other sections can apply the same test as the postal
// ones.
bool IsFiveDigitZip(const std::string& text) { return IsDigits(text, 5); }
bool IsThreeDigitZip(const std::string& text) { return IsDigits(text, 3); }

}  // namespace listinfo

// Reads the records first and then runs the sections in a fixed order, testing for a cancel before
// each one. A record that cannot be read therefore stops the step before a section has written a
// row. Sections that work on the same record share one copy of it through TListInfoRecords.
void TQP2Import::ConvertListInfoFiles()
{
    using namespace listinfo;
    const std::string& folder = State.ImportDataFolder;
    const std::string& code = State.ImportListCode;
    TListInfoRecords records;
    records.General = TQP2RecordFile::ReadFirstRecord(qp2::FileName(folder, "gifl", code), qp2::kGeneralInfoSize);
    records.ListConfig = TQP2RecordFile::ReadFirstRecord(qp2::FileName(folder, "lcfg", code), qp2::kListConfigSize);
    // This file belongs to the whole system, so its name has no list code.
    records.SystemConfig = TQP2RecordFile::ReadFirstRecord(folder + "qpcnfg.sys", kSystemConfigSize);
    // A missing file gives nullopt and not an error, so whoever uses one of these records has to
    // test for it first.
    auto optional = [&](const char* kind, std::size_t size) -> std::optional<TQP2Record> {
        const std::string name = qp2::FileName(folder, kind, code);
        if (!fs::exists(name)) return std::nullopt;
        return TQP2RecordFile::ReadFirstRecord(name, size);
    };
    records.SortControl2c = optional("s2fc", kSortControl2cSize);
    records.SortControl3c = optional("s3lc", kSortControl3cSize);
    records.ScfExceptions = optional("2scf", kScfExceptionSize);

    if (Cancelled()) return;
    ConvertCodeTables(*this, records);
    if (Cancelled()) return;
    // Building the section opens the ZIP name files, so a missing one throws here and the sections
    // below do not run.
    TSaturationSection(*this, records).Run();

    for (const TExceptionSection* s : {&kCommingle2c, &kException2c, &kSackOrder2c, &kSkipSackTag2c}) {
        if (Cancelled()) return;
        ConvertExceptionSection(*this, *s, records.General);
    }
    if (Cancelled()) return;
    // Without the SCF record the section is left out entirely, its closing log line included.
    if (records.ScfExceptions) ConvertExceptionSection(*this, kScfException2c, *records.ScfExceptions);
    for (const TExceptionSection* s : {&kException3c, &kSackOrder3c, &kSkipSackTag3c, &kDeliveryUnitNP,
                                       &kDeliveryUnitShopper}) {
        if (Cancelled()) return;
        ConvertExceptionSection(*this, *s, records.General);
    }
    if (Cancelled()) return;
    ConvertShopperCoverage(*this, records.General);

    using TSection = void (*)(TQP2Import&, const TListInfoRecords&);
    // Giving the remaining sections one signature lets a single loop run them in this order, with
    // the cancel test before each.
    for (TSection section : {TSection(ConvertAuditReporting), TSection(ConvertCarrierDefaults),
                             TSection(ConvertSortControl2c), TSection(ConvertSortControl3c),
                             TSection(ConvertSubSchedule), TSection(ConvertUserFields),
                             TSection(ConvertPublicationInfo), TSection(ConvertVersionInfo)}) {
        if (Cancelled()) return;
        section(*this, records);
    }
}
