// The sort-table record as one fixed-column text line, and the dump of the
// whole table (one line per record with its sort key, then the piece total).
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/Currency.h"
#include "platform/os/StagedOutput.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

// Appends each field straight into the line: a sort table of a million
// addresses writes some 200,000 of them.
class RecordLine {
public:
    // The line opens with "?", and each field adds one blank before its own text, so neighbouring
    // columns are parted by exactly one blank. The reserve spares regrowth while a line stays
    // within 1,100 characters.
    RecordLine() { line_.reserve(1100); line_ = "?"; }
    // Neither cut nor padded: the caller must pass texts of one constant length, or the columns
    // after it shift from record to record.
    void Field(std::string_view text) {
        line_ += ' ';
        line_ += text;
    }
    // Cut to the width, blanks after it.
    void Left(std::string_view text, std::size_t width) {
        // The blank between fields comes on top of the width, so a field of width 5 takes six
        // characters of the line.
        line_ += ' ';
        line_.append(text.substr(0, width));
        if (text.size() < width) line_.append(width - text.size(), ' ');
    }
    // Signed decimal, blanks in front; a wider number is written whole.
    void Right(std::int64_t value, std::size_t width) { Number(value, width, ' '); }
    // "%<width>u": the value as an unsigned 32-bit number.
    void U(std::int64_t value, std::size_t width) { Number(Unsigned32(value), width, ' '); }
    // "%<width>.<width>u": the same, zero-filled.
    void UZero(std::int64_t value, std::size_t width) { Number(Unsigned32(value), width, '0'); }
    // A false flag writes as many blanks as the word has letters, which keeps the fields after it
    // in their columns.
    void Word(bool flag, std::string_view word) {
        line_ += ' ';
        if (flag) line_ += word;
        else line_.append(word.size(), ' ');
    }
    void TF(bool flag) { Field(flag ? "T" : "F"); }
    void YN(bool flag) { Field(flag ? "Y" : "N"); }
    const std::string& Str() const { return line_; }

private:
    // The low 32 bits, held in 64 so that they print without a sign: -1 becomes 4294967295. Those
    // ten digits overrun a six-wide column, so fields that may be negative go through Right
    // instead.
    static std::int64_t Unsigned32(std::int64_t value) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)); }
    // The longest 64-bit number takes 20 characters with its sign, so the buffer holds any value
    // and ec needs no test. A value of 42 in width 6 with fill '0' adds " 000042". Zeros are
    // filled in front of the digits, sign included, which is why UZero first makes the value
    // unsigned.
    void Number(std::int64_t value, std::size_t width, char fill) {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        const std::size_t length = static_cast<std::size_t>(end - digits);
        line_ += ' ';
        if (length < width) line_.append(width - length, fill);
        line_.append(digits, length);
    }

    std::string line_;
};

// Blanks in front up to `width`; a wider value is written whole.
std::string RightAligned(std::string_view text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + std::string(text) : std::string(text);
}

// A code past the end of the table yields a filler text instead of reading beyond it. The percent
// signs are appended as they stand and never pass through a printf format.
const char* LevelA(std::uint8_t code) { return code < ContainerLevelTexts.size() ? ContainerLevelTexts[code] : "%%%%"; }
const char* LevelB(std::uint8_t code) { return code < PackageLevelTexts.size() ? PackageLevelTexts[code] : "----"; }
const char* EntryText(std::uint8_t code) { return code < EntryCodeTexts.size() ? EntryCodeTexts[code] : "Basic"; }

}  // namespace

// The order of the calls below is the column layout, so a field added, dropped or resized moves
// everything to its right. The record is taken non-const because ListLetters is padded in place,
// which means that a dump leaves that change in the table.
std::string TVxPostalSortTable::FormatRecordLine(TVxPostalSortTableRec& r) const {
    RecordLine l;
    l.U(r.ListNumber, 6);
    l.U(r.CombinedListNumber, 6);
    l.Right(r.ContainerNumber, 6);
    l.Field(LevelA(r.ContainerLevel));
    l.Right(r.SackOrderCode, 3);
    l.Right(r.ContainerType, 1);
    l.Word(r.AdcMixedFlag, "ADCM");
    l.Right(r.PackageNumber, 6);
    l.Field(LevelB(r.PackageLevel));
    l.Left(r.RateLevel.View(), 4);
    l.Word(r.ExceptionFlag, "Excp");
    l.Word(r.ComingleFlag, "Cmgl");
    l.Word(r.HomeScfFlag, "HSCF");
    l.Word(r.ShortPackageOk, "LTPok");
    l.Word(r.FirmFlag, "Frm");
    l.Right(r.FirmNumber, 7);
    l.Left(r.ZipDestinationTag.View(), 2);
    l.Right(r.AdcNumber, 5);
    l.Right(r.ScfNumber, 5);
    l.Right(r.FiveDigitSchemeGroup, 5);
    l.Word(r.AutomationCompatible, "AC");
    l.Right(r.ThreeDigitDestinationNumber, 5);
    l.Right(r.FiveDigitSchemeNumber, 5);
    l.Right(r.ThreeDigitSchemeNumber, 5);
    l.Word(r.ThreeDigitOk, "3DGOK");
    l.Right(r.OmxNumber, 5);
    l.Left(r.Zip.View(), 5);
    l.Left(r.CarrierRoute.View(), 4);
    l.Word(r.AprFlag, "APR");
    l.Left(vxrt::Copy(r.InCountyZoneText.View(), 1, 4), 4);
    l.U(r.Pieces, 6);
    l.U(r.FirmCopies, 6);
    l.U(r.SubscriberPieces, 6);
    l.U(r.OtherPieces, 6);
    l.Left(r.RateCode.View(), 5);
    l.Field(EntryText(r.EntryCode));
    l.Left(vxrt::Copy(r.ZoneText.View(), 1, 4), 4);
    l.U(r.OutCountyPieces, 6);
    l.U(r.OutCountyFirmCopies, 6);
    l.U(r.OutCountySubscriberPieces, 6);
    l.U(r.OutCountyOtherPieces, 6);
    l.Left(r.OutCountyRateCode.View(), 5);
    l.Word(r.BasicRateFlag, "BR");
    // One character in each case, a blank for any type other than 1 or 2, so the column is kept.
    l.Field(r.SequenceType == 1 ? "W" : r.SequenceType == 2 ? "L" : " ");
    l.Right(r.RouteDeliveries, 5);
    l.Word(r.AutomationFlag, "Af");
    l.Right(r.FirstAddressIndex, 6);
    l.Left(r.DmmNotes.View(), 30);
    l.Word(r.MixedFlag, "Mx");
    l.Left(r.ContainerRateLevel.View(), 5);
    l.Left(r.LabelDestination.View(), 30);
    l.Left(r.LabelContent.View(), 25);
    l.Left(r.LabelCode.View(), 20);
    l.Left(r.LabelZip.View(), 6);
    l.Left(r.LabelZip5.View(), 5);
    // Twenty fixed blanks hold a column that no record field fills.
    l.Left("", 20);
    l.Left(r.SpareLongText.View(), 10);
    l.Left(r.LabelZoneText.View(), 5);
    l.Left(r.LabelText.View(), 20);
    l.Left(r.LabelTextCopy.View(), 20);
    l.Right(r.RecordNumber, 6);
    l.Right(r.PackageOrderNumber, 6);
    l.Left(r.LabelMarks.View(), 2);
    l.U(r.SpareDigit, 1);
    l.U(r.InsertId, 6);
    l.TF(r.SpareFlagB);
    l.Left(r.BundlePriceCode.View(), 5);
    l.Left(r.ContainerPriceCode.View(), 5);
    l.Word(r.ThreeDigitPalletOk, "3DGPALOK");
    l.Right(r.ZipBlockValue, 6);
    l.Right(r.Zip3BlockValue, 6);
    l.Field(RightAligned(Currency::FromRaw(r.ListShare).ToFixed(2), 6));
    l.YN(r.SpareFlagC);
    l.Left(r.EntryZip.View(), 5);
    l.Field(r.GroupFlag ? "Group" : "Bundl");
    char weight[32];
    // Eight characters in all, with four decimals and zeros in front: 0.25 gives "000.2500". A
    // weight of 1000 or more needs nine, and RightAligned passes it on whole.
    std::snprintf(weight, sizeof weight, "%08.4f", r.PieceWeight);
    l.Field(RightAligned(weight, 8));
    l.Right(r.ContainerLabelNumber, 6);
    l.Right(r.ResidentialCount, 5);
    l.YN(r.RouteFlag);
    l.U(r.SubListNumber, 5);
    l.U(r.AddressListNumber, 10);
    l.U(r.EntryRecordNumber, 5);
    l.U(r.SpareValueA, 5);
    l.U(r.SackOrderNumber, 5);
    l.U(r.SpareValueB, 5);
    // One five-wide column for each element, so the length of SpareCodes decides where all later
    // columns begin.
    for (const auto& code : r.SpareCodes) l.Left(code.View(), 5);
    l.TF(r.NoPieceKindFlag);
    while (r.ListLetters.Length() < 2) r.ListLetters = " " + r.ListLetters.Str();
    // By now the loop above has brought the letters to at least two characters with blanks in
    // front, "A" becoming " A". Field does no padding itself, so the column depends on that loop.
    l.Field(r.ListLetters.View());
    l.UZero(r.SpareValueC, 9);
    l.UZero(r.SpareValueD, 9);
    l.UZero(r.PackagePieceTotal, 6);
    l.Left(r.ListEntryZip.View(), 5);
    l.Left(r.TrayBarcode.View(), 25);
    l.U(r.BarcodedPieceCount, 6);
    l.U(r.SpareCount, 6);
    l.Word(r.SecondMixedFlag, "Mx");
    l.U(r.FssSchemeNumber, 5);
    l.U(r.FssFacilityNumber, 5);
    l.Field(LevelB(r.SecondPackageLevel));
    l.Left(r.EndorsementLine.View(), 25);
    l.Word(r.Machinable, "Mchn");
    l.Word(r.SecondAutomationFlag, "Af");
    l.Word(r.SecondMachinable, "Mchn");
    l.Field("1");
    l.U(r.LabelGroupNumber, 6);
    l.TF(r.BarcodedFlag);
    l.TF(r.DeflectionFlag);
    l.TF(r.SplitFlag);
    l.UZero(r.PalletNumber, 6);
    // Level 20 is written as the filler whatever the level table holds for it; other codes take
    // the same texts as the container level.
    l.Field(r.PalletLevel == 20 ? "%%%%" : LevelA(r.PalletLevel));
    l.UZero(r.SpareValueF, 3);
    l.UZero(r.SpareValueG, 3);
    l.Left(r.PalletDestination.View(), 30);
    l.Left(r.PalletContent.View(), 25);
    l.Left(r.PalletZip.View(), 6);
    l.Left(r.PalletRateLevel.View(), 4);
    l.YN(r.PalletFlag);
    l.Left(r.PalletBarcode.View(), 24);
    l.U(r.AsfNumber, 6);
    l.U(r.NdcNumber, 6);
    l.U(r.RoutePieceTotal, 6);
    l.Field(r.HomeAdcFlag ? "HADC" : "----");
    // A package without label carries a negative number: written signed in
    // the six columns, so the fields after it keep their columns.
    if (r.OriginalPackageNumber < 0) l.Right(r.OriginalPackageNumber, 6);
    else l.U(r.OriginalPackageNumber, 6);
    l.TF(r.SequenceBoundaryFlag);
    l.TF(r.B001BoxFlag);
    l.TF(r.LabelFlagA);
    l.TF(r.LabelFlagB);
    l.TF(r.ListOptionFlag);
    l.UZero(r.AepnopsListNumber, 6);
    l.UZero(r.CombinedContainerNumber, 6);
    l.Left(r.ListEntryPlus4.View(), 4);
    l.Left(r.ContainerId.View(), 25);
    return l.Str();
}

// Writes the records in their present order in Records and sorts nothing. An empty heading leaves
// out the heading line altogether.
void TVxPostalSortTable::Dump(std::ostream& out, const std::string& heading) {
    if (!heading.empty()) out << heading << '\n';
    std::int64_t pieces = 0;
    // Lines go out a megabyte at a time, not in one write each.
    std::string chunk;
    chunk.reserve(1 << 20);
    for (auto& r : Records) {
        chunk += FormatRecordLine(*r);
        // The marker parts the fixed columns from the sort key, which comes last.
        chunk += " *** ";
        chunk += r->SortKey.View();
        chunk += '\n';
        pieces += r->Pieces;
        // The limit lies 2,048 characters below the reserved size, so a line up to that length
        // still fits after the test has passed without making the buffer grow.
        if (chunk.size() >= (1 << 20) - 2048) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            chunk.clear();
        }
    }
    // Whatever stayed below the limit goes out here, and it must do so before the total, which is
    // the last line.
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    out << pieces << '\n';
}

// The name goes between "stl" and ".txt", so "A" is written as stlA.txt. An exception while the
// file is opened, written or committed is turned into false.
bool TVxPostalSortTable::DumpToFile(const std::string& folder, const std::string& name, const std::string& heading) {
    std::error_code ec;
    // This overload reports a filesystem error through ec instead of throwing, which matters
    // because the call stands before the try.
    std::filesystem::create_directories(folder, ec);
    try {
        vxos::StagedOutput out((std::filesystem::path(folder) / ("stl" + name + ".txt")).string());
        Dump(out.Stream(), heading);
        // Reached only after Dump has returned: an exception in the middle of the table skips the
        // commit.
        out.Commit();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::string TVxPostalSortTable::DefaultDumpFolder() {
    const char* temp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset and leads to /tmp. The path is only put together here;
    // DumpToFile creates the folder.
    return (std::filesystem::path(temp && *temp ? temp : "/tmp") / "VXPostalSort").string();
}
