// Label lines (fixed columns written by the presort's outputs) and the
// derived memory fields.
#include "reports/engine/records/LabelLines.h"

#include "foundation/config/utConfig.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/loaders/RecordLoaders.h"
#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/records/ReportGet.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Cuts a fixed-column text line into the Address area and the numbered memory fields, then works
// out the combined fields a report prints. ReadLabelLine moves PrintTextLineIndex on, passes over
// lines that Skipped rejects and hands a padded copy to ReadLine. DeriveMemoryFields must run
// after a record is loaded, from a label line or a query, because its builders read what the
// loading left in the areas. PadEndorsementLine extends the Rmf64 stored by ReadLine, and
// FormatFirmCount reads the Rmf2[210] that DeriveMemoryFields has just set.
constexpr int kAddress = 7, kPrintTextFile = 5;
constexpr int kPeriodicalLabels = 36, kMarketingLabels = 41;

TReportExecute& X() { return ReportExecute; }

bool LabelKind() { return GatheredRecordKind == kPeriodicalLabels || GatheredRecordKind == kMarketingLabels; }

// Columns a..b (from 1) of a label line.
std::string Columns(const std::string& line, std::size_t a, std::size_t b)
{
    // The result has b - a + 1 characters even past the line's end. Columns 4 to 8 of a
    // five-character line give its characters 4 and 5 and then 8 - 5 = 3 blanks; of a
    // two-character line they give five blanks.
    if (line.size() < b)
        return line.substr(std::min(line.size(), a - 1)) + std::string(b - std::max(line.size(), a - 1), ' ');
    return line.substr(a - 1, b - a + 1);
}
std::string Column(const std::string& line, std::size_t a) { return Columns(line, a, a); }

// Blanks of the columns become "0" in the line itself.
void ZeroForBlank(std::string& line, std::size_t a, std::size_t b)
{
    for (std::size_t i = a - 1; i < b && i < line.size(); ++i)
        if (line[i] == ' ')
            line[i] = '0';
}

void SetRmf3(int n, const std::string& text) { WriteAreaText(MemoryElement(63, n, 41), text, 40); }
void SetRmf4(int n, int value) { SetSymbolNumber("Rmf4", value, n); }
int Rmf4(int n) { return static_cast<int>(SymbolNumber("Rmf4", n)); }
std::string AddressText(int entry) { return ReadAreaText(KindField(kAddress, entry)); }
void SetAddressText(int entry, const std::string& text)
{
    // The width comes from the field's own descriptor, so a longer text is bounded by the field it
    // goes into.
    WriteAreaText(KindField(kAddress, entry), text, ReportFieldEntry(kAddress, entry)->Width);
}

bool Skipped(const std::string& line)
{
    // An "ALTA" line is passed over only when columns 157 to 241 are blank, a "SMPL" line whatever
    // else it holds.
    const std::string mark = Columns(line, 396, 399);
    return mark == "SMPL" || (mark == "ALTA" && TrimBlanks(Columns(line, 157, 241)).empty());
}

// Rmf3[11]: the line's own ZIP as five digits and four, blank-filled to 12.
void SetZipText(const std::string& line)
{
    std::string text = TrimBlanks(Columns(line, 243, 247)) + TrimBlanks(Columns(line, 249, 252));
    text.resize(12, ' ');
    SetRmf3(11, text);
}

void ReadWalkAndRenewal(std::string& line)
{
    // A nonblank column 274 is the fifth digit of the number that starts in 270 and puts the
    // following columns one place to the right. With a blank there the number has four columns and
    // shift is 0.
    const bool shortForm = Column(line, 274) == " ";
    const std::size_t shift = shortForm ? 0 : 1;
    WriteInt16(KindField(kAddress, 12),
               static_cast<std::int16_t>(StrToIntSafe(TrimBlanks(Columns(line, 270, 273 + shift)))));
    SetAddressText(56, TrimBlanks(Columns(line, 275 + shift, 278 + shift)).substr(0, 4));
    // A character in the column after this field is removed, which moves the rest of the line one
    // place left: what stood in column 281 + shift is then read at 280 + shift. The string is the
    // caller's, so columns taken after this call are counted in the shortened line.
    if (Column(line, 279 + shift) != " ")
        line.erase(278 + shift, 1);
    const std::string code = Column(line, 280 + shift);
    KindField(kAddress, 57)[0] = static_cast<std::uint8_t>(code == "A" || code == "D" ? code[0] : ' ');
    SetAddressText(55, TrimBlanks(Columns(line, 282 + shift, 283 + shift)));
    const std::string date = Columns(line, 285 + shift, 294 + shift);
    // A blank date is stored as 0. Otherwise the padded text is cut as mm/dd/yyyy: year from
    // offset 6, month from 0, day from 3.
    std::int32_t renewal = 0;
    if (!TrimBlanks(date).empty()) {
        const std::string padded = PadDateText(date);
        renewal = PackDate(StrictStrToInt(padded.substr(6, 4)), StrictStrToInt(padded.substr(0, 2)),
                           StrictStrToInt(padded.substr(3, 2)));
    }
    WriteInt32(KindField(kAddress, 27), renewal);
    SetAddressText(11, TrimBlanks(Columns(line, 296 + shift, 299 + shift)).substr(0, 4));
}

bool EcrBarcodes(const std::string& original, const std::string& line)
{
    if (original.size() >= 212)
        return Upper(Column(line, 412)) == "Y";
    // Report "04" and the other reports have separate list settings for this.
    if (RunReportID() == "04")
        return ReadListFlag([] { return ConfigTree->List.PostalSort.Periodical.BarCodeECRPieces.GetAsBoolean(); });
    return ReadListFlag([] { return ConfigTree->List.PostalSort.Standard.PrintBarCodeOnECRLabels.GetAsBoolean(); });
}

// `line` is a private padded copy that the steps below alter, and some later steps depend on the
// alteration, so keep their order. `original` is the unpadded text, needed only by EcrBarcodes.
void ReadLine(const std::string& original, std::string line)
{
    TReportExecute& x = X();
    const bool report04 = RunReportID() == "04";
    WriteInt32(ControlField(ReportControlBlock::RecordID), StrictStrToInt(TrimBlanks(Columns(line, 1, 6))));
    SetRmf3(38, "Y");
    SetRmf3(41, Column(line, 7));
    // A blank first digit becomes zero, so " 5" is read as "05". Writing to index 65 is possible
    // even for a short line because ReadLabelLine has added 200 blanks.
    if (Column(line, 66) == " ")
        line[65] = '0';
    SetRmf4(81, StrictStrToInt(TrimBlanks(Columns(line, 66, 67))));
    const std::string sequencing = Column(line, 53);
    SetRmf4(82, sequencing == "W" ? 1 : sequencing == "L" ? 2 : 0);
    // Zeros let a blank number be converted: three blanks become "000" and give 0, and " 12"
    // becomes "012".
    ZeroForBlank(line, 69, 71);
    ZeroForBlank(line, 15, 20);
    SetRmf4(83, StrictStrToInt(Columns(line, 69, 71)));
    SetRmf4(84, StrictStrToInt(Columns(line, 15, 20)));
    SetRmf3(40, Column(line, 312) == "G" ? "L" : "B");
    const std::string pieces = Column(line, 55);
    SetRmf4(86, report04 ? (pieces == "S" ? 2 : pieces == "F" ? 1 : 0) : 0);
    ZeroForBlank(line, 10, 13);
    SetRmf4(87, StrictStrToInt(Columns(line, 10, 13)));
    SetRmf3(39, Column(line, 8));
    ZeroForBlank(line, 63, 64);
    SetRmf4(88, StrictStrToInt(Columns(line, 63, 64)));
    // The count is zero unless report "04" fills it. Rmf2[255] is written only for that report and
    // otherwise keeps its value.
    SetRmf4(89, 0);
    if (report04) {
        ZeroForBlank(line, 57, 61);
        const int count = StrictStrToInt(Columns(line, 57, 61));
        SetRmf4(89, count);
        SetSymbolNumber("Rmf2", count, 255);
    }
    ZeroForBlank(line, 73, 75);
    SetRmf4(90, StrictStrToInt(Columns(line, 73, 75)));
    // With answer 9 given, Rmf88 runs one line behind: it gets the mark saved from the line read
    // before, and column 77 of this line is kept for the next one.
    if (!AnswerText(9).empty()) {
        SetSymbolText("Rmf88", x.PreviousLineMark);
        x.PreviousLineMark = Column(line, 77);
    } else {
        SetSymbolText("Rmf88", Column(line, 77));
    }
    // Marketing labels carry the endorsement only when PrintEndorsementLine is set; otherwise
    // Rmf64 is emptied, which also stops PadEndorsementLine from adding stars. Only trailing
    // blanks are cut, so an indent stays.
    std::string endorsement;
    if (GatheredRecordKind != kMarketingLabels || x.PrintEndorsementLine) {
        endorsement = Columns(line, 22, 46).substr(0, 40);
        endorsement.erase(endorsement.find_last_not_of(' ') + 1);
    }
    SetSymbolText("Rmf64", endorsement);
    SetZipText(line);

    SetAddressText(2, TrimBlanks(Columns(line, 95, 124)));
    SetAddressText(3, TrimBlanks(Columns(line, 126, 155)));
    SetAddressText(4, TrimBlanks(Columns(line, 157, 186)));
    SetAddressText(5, TrimBlanks(Columns(line, 188, 217)));
    SetAddressText(6, TrimBlanks(Columns(line, 219, 238)));
    SetAddressText(7, TrimBlanks(Columns(line, 240, 241)));
    // The dash stands at offset 5, and BuildBarcodeDigits counts on that when it takes the last
    // four digits from offset 6. Two blank parts leave just "-", which is stored as an empty text.
    const std::string zip = TrimBlanks(Columns(line, 243, 247)) + "-" + TrimBlanks(Columns(line, 249, 252));
    SetAddressText(8, zip == "-" ? std::string() : zip);
    SetAddressText(10, TrimBlanks(Columns(line, 254, 268)));
    KindField(kAddress, 13)[0] = Column(line, 306) == "T" ? 1 : 0;
    WriteInt32(KindField(kAddress, 66), StrToIntSafe(TrimBlanks(Columns(line, 308, 310))));
    x.TrackingCode = TrimBlanks(Columns(line, 314, 344));
    // These columns had their blanks zeroed above, so a " 9" compares as "09". Without a tracking
    // code only "11" counts as automation; with one, "09" and "05" do too.
    const std::string digits = Columns(line, 63, 64);
    x.AddressAutomation = x.TrackingCode.empty() ? digits == "11" : (digits == "11" || digits == "09" || digits == "05");
    x.BarcodeEcrPieces = EcrBarcodes(original, line);
    KindField(kAddress, 16)[0] = Column(line, 302) == "S" ? 1 : 4;
    ReadWalkAndRenewal(line);
    // Rmf3[7] is not cleared when column 353 is not "Y", so Rmf3[8] tells whether its text belongs
    // to this line.
    SetRmf3(8, "N");
    if (Upper(Column(line, 353)) == "Y") {
        SetRmf3(7, TrimBlanks(Columns(line, 355, 394)));
        SetRmf3(8, "Y");
    }
}

// The lines of an address block (memory kind `kind`, six lines of 80),
// filled from line 1 without gaps; the country goes into the next free line
// without moving on.
void FillBlock(int kind, const std::vector<std::string>& lines, const std::string& country)
{
    // All six lines are emptied first, so a shorter address leaves nothing of the previous one
    // behind.
    for (int line = 1; line <= 6; ++line)
        WriteAreaText(MemoryElement(kind, line, 81), "", 80);
    int k = 1;
    for (const std::string& text : lines)
        if (!text.empty() && k <= 6)
            WriteAreaText(MemoryElement(kind, k++, 81), text, 80);
    if (!country.empty() && k <= 6)
        WriteAreaText(MemoryElement(kind, k, 81), country, 80);
}

std::vector<std::string> NameAndAddress(const std::string& name, const std::string& second,
                                        const std::string& line1, const std::string& line2, const std::string& city,
                                        const std::string& state, const std::string& zip)
{
    // The city line is added only when one of its parts has text. CityStateZipLine puts in
    // separating blanks even for empty parts, and FillBlock would take those for a filled line.
    std::vector<std::string> lines {name, second, line1, line2};
    if (!city.empty() || !state.empty() || !zip.empty())
        lines.push_back(CityStateZipLine(city, state, zip));
    return lines;
}

// The block is emptied before the type byte in entry 16 of area 9 is tested, so a carrier of
// another type leaves an empty block and not an earlier address.
void BuildCarrierBlock(int kind, int carrierKind)
{
    FillBlock(kind, {}, "");
    if (KindField(9, 16)[0] != carrierKind)
        return;
    const auto text = [](int entry) { return ReadAreaText(KindField(9, entry)); };
    FillBlock(kind, NameAndAddress(text(6), "", text(7), text(8), text(9), text(10), text(11)), "");
}

std::string RouteMark(const std::string& route) { return route.empty() ? std::string() : ("**" + route).substr(0, 6); }

}  // namespace

std::string CityStateZipLine(const std::string& city, const std::string& state, const std::string& zip)
{
    // A city of 20 characters, a state of 2 and a ZIP of 10 just fit: 20 + 1 = 21, then 23, 24 and
    // 34. A city of 21 or more fills the first limit by itself, so the state follows it without a
    // blank.
    const auto cut = [](std::string text, std::size_t n) { return text.size() > n ? text.substr(0, n) : text; };
    std::string line = cut(city + " ", 21);
    line = cut(line + state, 23);
    line = cut(line + " ", 24);
    return cut(line + zip, 34);
}

// Advances by one line on each call and keeps its place in PrintTextLineIndex. An index at or past
// the count reads nothing and raises the end-of-file flag.
void ReadLabelLine()
{
    TReportExecute& x = X();
    const int count = static_cast<int>(x.PrintTextLines.size());
    int& i = x.PrintTextLineIndex;
    ++i;
    if (count > 0 && i < count && GatheredRecordKind >= 1 && GatheredRecordKind <= 99)
        SetSymbolText("Rmf69", x.PrintTextLines[static_cast<std::size_t>(i)].substr(0, 255));
    else
        SetEndOfFile(kPrintTextFile, count == 0);
    if (LabelKind() && !EndOfFile(kPrintTextFile) && i < count) {
        const auto take = [&] { return x.PrintTextLines[static_cast<std::size_t>(i)] + std::string(200, ' '); };
        std::string line = take();
        // The search stops at the last line even if that one is to be skipped as well. Nothing is
        // then read, and Rmf3[38] stays "N" because only ReadLine sets it to "Y".
        while (Skipped(line) && i < count - 1) {
            ++i;
            line = take();
        }
        SetRmf3(38, "N");
        if (!Skipped(line))
            ReadLine(x.PrintTextLines[static_cast<std::size_t>(i)], line);
    }
    // The flag goes up together with the last line, not on the Get after it, so a loop that tests
    // it at its foot still handles that line.
    if (i >= count - 1)
        SetEndOfFile(kPrintTextFile, true);
}

void DeriveMemoryFields(int file)
{
    TReportExecute& x = X();
    // PartialRun stays true until the record wanted comes up: RestartAt for a restart,
    // SubscriberID otherwise. With OneLabelRun set the test goes on after the match, so PartialRun
    // becomes true again at the next differing record.
    if ((x.PartialRun || x.OneLabelRun) && LabelKind()) {
        const std::int32_t record = ReadInt32(ControlField(ReportControlBlock::RecordID));
        x.PartialRun = record != (x.RestartRun ? x.RestartAt : x.SubscriberID);
    }
    // A count below 2 is stored as 0, which FormatFirmCount turns into an empty text.
    double firms = 0;
    if (x.UsesRmf68 && GatheredRecordKind >= 1 && GatheredRecordKind <= 99 && GatheredRecordKind != 36) {
        const int count = std::abs(ReadInt16(KindField(kAddress, 31)));
        firms = count >= 2 ? count : 0;
    }
    SetSymbolNumber("Rmf2", firms, 210);
    if (file == kAddress || LabelKind())
        SplitRenewalDate();
    if (file == kAddress || (LabelKind() && x.UsesRmf6))
        BuildAddressBlock();
    if (file == kAddress && x.UsesRmf7)
        BuildGiftFromAddressBlock();
    if ((file == 9 || GatheredRecordKind == 16) && x.UsesRmf9)
        BuildContractorAddressBlock();
    if (file == 9 && x.UsesRmf10)
        BuildDealerAddressBlock();
    if (LabelKind() && x.UsesRmf64)
        PadEndorsementLine();
    if (LabelKind() && x.UsesRmf65)
        BuildCarrierRouteMark();
    if (x.UsesRmf68)
        FormatFirmCount();
    // Both copies of the digits are emptied when there is nothing to build, so the previous
    // record's digits are not kept.
    if (x.UsesRmf77 && Rmf4(88) != 0) {
        BuildBarcodeDigits();
    } else {
        SetSymbolText("Rmf77", "");
        SetRmf3(50, "");
    }
}

void SplitRenewalDate()
{
    // The packed date is year * 512 + month * 32 + day. March 15, 2024 is 1036288 + 96 + 15 =
    // 1036399: divided by 512 it gives 2024, divided by 32 and taken modulo 16 it gives 3, and
    // modulo 32 it gives 15.
    const std::int32_t date = ReadInt32(KindField(kAddress, 27));
    SetSymbolNumber("Rmf72", (date / 32) % 16);
    SetSymbolNumber("Rmf73", date % 32);
    SetSymbolNumber("Rmf74", date / 512);
}

void BuildAddressBlock()
{
    constexpr int kBlock = 66;
    FillBlock(kBlock, NameAndAddress(AddressText(2), AddressText(3), AddressText(4), AddressText(5),
                                     AddressText(6), AddressText(7), AddressText(8)),
              AddressText(10));
    // For the label kinds Rmf64 already holds the endorsement from ReadLine, so the route mark
    // goes there only for other kinds.
    if (!LabelKind())
        SetSymbolText("Rmf64", RouteMark(AddressText(11)));
    // With Rmf71 at 1 and a billing address present, the block is filled again from area 4. Only
    // the first name line still comes from the Address area.
    if (SymbolNumber("Rmf71") != 1 || !X().HasBillAddress)
        return;
    const auto bill = [](int entry) { return ReadAreaText(KindField(4, entry)); };
    FillBlock(kBlock, NameAndAddress(AddressText(2), bill(43), bill(44), bill(45), bill(46), bill(47), bill(48)),
              bill(49));
    if (!LabelKind())
        SetSymbolText("Rmf64", RouteMark(bill(50)));
}

void BuildContractorAddressBlock() { BuildCarrierBlock(69, 3); }
void BuildDealerAddressBlock() { BuildCarrierBlock(70, 2); }

void PadEndorsementLine()
{
    std::string line = SymbolText("Rmf64");
    if (line.empty())
        return;
    const int perLine = ReportImage[ReportImageOffsets::CharactersPerLine];
    // Stars go in front until the target length is reached. With 40 characters per line the target
    // is 34, so a text of 20 gets 14 stars; with 30 per line it is 27 and the same text gets 7. A
    // text already longer gets none.
    const int target = perLine > 36 ? 34 : perLine - 3;
    const int stars = std::min(43, std::max(0, target - static_cast<int>(line.size())));
    line = std::string(static_cast<std::size_t>(stars), '*') + line;
    SetSymbolText("Rmf64", line.substr(0, 40));
}

void BuildCarrierRouteMark()
{
    if (Rmf4(81) > 4 && !X().PrintCarrierRouteIDOnAllLabels) {
        SetSymbolText("Rmf65", "");
        return;
    }
    const std::string route = AddressText(11);
    // The comparison with four blanks rejects an empty or blank route. "C012" gives "**C012",
    // which fills the six characters.
    SetSymbolText("Rmf65", route > "    " ? ("**" + route).substr(0, 6) : std::string());
}

void FormatFirmCount()
{
    const double firms = SymbolNumber("Rmf2", 210);
    if (firms <= 0) {
        SetSymbolText("Rmf68", "");
        return;
    }
    char buffer[64];
    // The number is set right-aligned in three places and its leading blanks become zeros: 5 gives
    // "  5", then "005" and "(005)". Three digits with both brackets fill the five characters.
    std::snprintf(buffer, sizeof buffer, "%3.0f", firms);
    std::string text = std::string(buffer).substr(0, 5);
    for (std::size_t i = 0; i < 2 && i < text.size(); ++i)
        if (text[i] == ' ')
            text[i] = '0';
    SetSymbolText("Rmf68", ("(" + text + ")").substr(0, 5));
}

void BuildBarcodeDigits()
{
    const std::string zip = AddressText(8);
    // The bounds test is needed because substr throws when its start lies past the end, as offset
    // 6 does in an empty ZIP.
    const auto part = [&](std::size_t from, std::size_t count) {
        return from < zip.size() ? zip.substr(from, count) : std::string();
    };
    std::string digits;
    // Rmf4[88] is the number of digits wanted. For "12345-6789" with "01" in entry 55, 5 gives
    // "12345", 9 gives "123456789" and 11 gives "12345678901"; other values give none.
    switch (Rmf4(88)) {
    case 5: digits = part(0, 5); break;
    case 9: digits = part(0, 5) + part(6, 4); break;
    case 11: digits = part(0, 5) + part(6, 4) + AddressText(55).substr(0, 2); break;
    default: digits.clear(); break;
    }
    digits = digits.substr(0, 14);
    SetSymbolText("Rmf77", digits);
    SetRmf3(50, digits);
}
