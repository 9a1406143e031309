// The "?" line read back into a sort-table record.
#include "presort/outputs/VxSortTableLineReader.h"

#include <cctype>
#include <vector>

#include "base/Currency.h"
#include "presort/core/VxOptionRecord.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Turns one stored "?" line back into a sort-table record by reading fixed columns. LoadRecordLine
// tells the end record from the others by its list number and hands the line to ReadRecordColumns,
// which fills the fields through a RecordColumns object. That object takes column numbers as the
// layout defines them and moves them right by the extra digits of the numbers it has read so far.
// Numbers therefore have to be read from left to right, while texts may be read at any time once
// the numbers before them are done. CodeOf turns level and entry texts into their codes.
template <std::size_t N>
std::uint8_t CodeOf(const std::array<const char*, N>& texts, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == texts[i]) return static_cast<std::uint8_t>(i);
    // A text that is not in the table gives code 0, the same as a match with the first entry.
    return 0;
}

// The stored line with 26 and then 83 blanks after it. A number wider than
// its columns (a mailing past 999,999 pieces) is written whole and pushes
// the rest of the line right: reading the numbers in column order finds
// each one by the digit where its separating blank should stand.
class RecordColumns {
public:
    explicit RecordColumns(std::string_view line) : r_(line, 26 + 83), length_(static_cast<int>(line.size())) {}
    // Only the start moves with the widened numbers; the width stays that of the layout.
    std::string_view Raw(int first, int last) const { return r_.Text(At(first), At(first) + last - first); }
    // Only trailing blanks go, so a text that starts with blanks keeps them, and a field of blanks
    // becomes an empty string.
    std::string Text(int first, int last) const { return vxrt::TrimRight(Raw(first, last)); }
    bool Word(int first, int last, std::string_view word) const { return Raw(first, last) == word; }
    bool True(int column) const { return r_.Char(At(column)) == 'T'; }
    bool Yes(int column) const { return r_.Char(At(column)) == 'Y'; }
    // An unsigned 32-bit text comes back as the signed value it was written from.
    std::int32_t Int(int first, int last) { return static_cast<std::int32_t>(vxrt::StrToInt64(Number(first, last))); }
    std::int32_t Lenient(int first, int last) { return vxrt::StrToIntSafe(Number(first, last)); }
    // Blank gives `empty`, else strict.
    std::int32_t Optional(int first, int last, std::int32_t empty = 0) {
        // The blank test comes first so that an empty field never reaches the strict conversion in
        // Int.
        return Blank(first, last) ? empty : Int(first, last);
    }
    bool Blank(int first, int last) const { return vxrt::TrimView(Raw(first, last)).empty(); }
    // The line's length as it would be without widened numbers.
    int Length() const { return length_ - Shift(length_ + 1); }

private:
    // One number that took more columns than the layout gives it.
    struct Widening {
        int last;  // the number's last column as the layout places it
        int extra;
    };
    // How far the layout's `column` has moved right.
    int Shift(int column) const {
        // Adds up the extra digits of the numbers that end before this column. If the number in
        // columns 164 to 169 has seven digits, column 171 is found at 172, while column 164 stays
        // put because a number does not move its own start.
        int shift = 0;
        for (const Widening& w : widenings_)
            if (w.last < column) shift += w.extra;
        return shift;
    }
    int At(int column) const { return column + Shift(column); }
    // Reads a number with the digits that run past its last column, and records their count so
    // that Shift can move the later columns. A number that is skipped, or read after columns to
    // its right, would leave those columns misplaced.
    std::string_view Number(int first, int last) {
        const int start = At(first);
        int end = start + last - first;
        bool known = false;
        for (const Widening& w : widenings_)
            if (w.last == last) known = true, end += w.extra;
        // A number that is already recorded is read at its known width and not recorded again,
        // since a second entry would move the later columns twice.
        if (!known) {
            int extra = 0;
            while (std::isdigit(static_cast<unsigned char>(r_.Char(end + extra + 1)))) ++extra;
            if (extra) widenings_.push_back({last, extra}), end += extra;
        }
        return r_.Text(start, end);
    }

    TVxColumnReader r_;
    int length_;
    std::vector<Widening> widenings_;
};

std::uint8_t ContainerLevelCode(std::string_view text) { return CodeOf(ContainerLevelTexts, text); }
std::uint8_t PackageLevelCode(std::string_view text) { return CodeOf(PackageLevelTexts, text); }

}  // namespace

namespace {

// Declared ahead because LoadRecordLine calls it and its body follows further down.
void ReadRecordColumns(std::string_view line, const TVxSortFlags* flags, Rec& r);

}  // namespace

// An ordinary record is filled in place, so a conversion error passes to the caller and leaves the
// fields read before it already changed. For the end record the error is caught here, and the
// record is assigned only when it is complete.
void LoadRecordLine(std::string_view line, const TVxSortFlags* flags, Rec& r) {
    if (vxrt::Columns(line, 3, 8) != "999999") {
        ReadRecordColumns(line, flags, r);
        return;
    }
    // The end record keeps what the sort gave it besides its sentinel
    // values, so a restored sort writes it again as it was stored; a line
    // that holds no more than the sentinel is the sentinel alone.
    Rec end;
    try {
        ReadRecordColumns(line, flags, end);
    } catch (const EConvertError&) {
        // The failed read may have filled some fields already, so the record starts again from its
        // defaults.
        end = Rec();
    }
    const Rec sentinel = TVxPostalSortTable::EndMarker();
    // These nine values come from the sentinel whatever the line held, because walks over the
    // table recognise its end by them.
    end.ListNumber = sentinel.ListNumber;
    end.CombinedListNumber = sentinel.CombinedListNumber;
    end.ContainerNumber = sentinel.ContainerNumber;
    end.ContainerLabelNumber = sentinel.ContainerLabelNumber;
    end.PackageNumber = sentinel.PackageNumber;
    end.OriginalPackageNumber = sentinel.OriginalPackageNumber;
    end.RecordNumber = sentinel.RecordNumber;
    end.Zip = sentinel.Zip;
    end.CarrierRoute = sentinel.CarrierRoute;
    r = end;
}

namespace {

// Keep the number reads in ascending column order when adding a field, since each one may move the
// columns after it.
void ReadRecordColumns(std::string_view line, const TVxSortFlags* flags, Rec& r) {
    RecordColumns c(line);
    r.ListNumber = c.Int(3, 8);
    r.CombinedListNumber = c.Int(10, 15);
    r.ContainerNumber = c.Int(17, 22);
    // The raw columns are compared with their blanks, so a level text matches only if it fills all
    // four columns.
    r.ContainerLevel = ContainerLevelCode(c.Raw(24, 27));
    r.SackOrderCode = c.Int(29, 31);
    r.ContainerType = static_cast<std::uint8_t>(c.Int(33, 33));
    r.AdcMixedFlag = c.Word(35, 38, "ADCM");
    r.PackageNumber = c.Int(40, 45);
    r.PackageLevel = PackageLevelCode(c.Raw(47, 50));
    r.RateLevel = c.Text(52, 55);
    r.ExceptionFlag = c.Word(57, 60, "Excp");
    r.ComingleFlag = c.Word(62, 65, "Cmgl");
    r.HomeScfFlag = c.Word(67, 70, "HSCF");
    r.ShortPackageOk = c.Word(72, 76, "LTPok");
    r.FirmFlag = c.Word(78, 80, "Frm");
    r.FirmNumber = c.Int(82, 88);
    r.ZipDestinationTag = c.Text(90, 91);
    r.AdcNumber = c.Int(93, 97);
    r.ScfNumber = c.Int(99, 103);
    r.FiveDigitSchemeGroup = c.Int(105, 109);
    r.AutomationCompatible = c.Word(111, 112, "AC");
    r.ThreeDigitDestinationNumber = c.Int(114, 118);
    r.FiveDigitSchemeNumber = c.Int(120, 124);
    r.ThreeDigitSchemeNumber = c.Int(126, 130);
    r.ThreeDigitOk = c.Word(132, 136, "3DGOK");
    r.OmxNumber = c.Int(138, 142);
    r.Zip = c.Text(144, 148);
    r.CarrierRoute = c.Text(150, 153);
    r.AprFlag = c.Word(155, 157, "APR");
    r.InCountyZoneText = c.Text(159, 162);
    r.Pieces = c.Int(164, 169);
    r.FirmCopies = c.Int(171, 176);
    r.SubscriberPieces = c.Int(178, 183);
    r.OtherPieces = c.Int(185, 190);
    r.RateCode = c.Text(192, 196);
    r.EntryCode = CodeOf(EntryCodeTexts, c.Raw(198, 202));
    r.ZoneText = c.Text(204, 207);
    r.OutCountyPieces = c.Int(209, 214);
    r.OutCountyFirmCopies = c.Int(216, 221);
    r.OutCountySubscriberPieces = c.Int(223, 228);
    r.OutCountyOtherPieces = c.Int(230, 235);
    r.OutCountyRateCode = c.Text(237, 241);
    r.BasicRateFlag = c.Word(243, 244, "BR");
    // "W" gives 1 and "L" gives 2; a blank or any other mark gives 0.
    r.SequenceType = c.Raw(246, 246) == "W" ? 1 : c.Raw(246, 246) == "L" ? 2 : 0;
    r.RouteDeliveries = c.Int(248, 252);
    r.AutomationFlag = c.Word(254, 255, "Af");
    r.FirstAddressIndex = c.Int(257, 262);
    r.DmmNotes = c.Text(264, 293);
    r.MixedFlag = c.Word(295, 296, "Mx");
    r.ContainerRateLevel = c.Text(298, 302);
    r.LabelDestination = c.Text(304, 333);
    r.LabelContent = c.Text(335, 359);
    r.LabelCode = c.Text(361, 380);
    r.LabelZip = c.Text(382, 387);
    r.LabelZip5 = c.Text(389, 393);
    r.SpareLongText = c.Text(416, 425);
    r.LabelZoneText = c.Text(427, 431);
    r.LabelText = c.Text(433, 452);
    r.LabelTextCopy = c.Text(454, 473);
    r.RecordNumber = c.Int(475, 480);
    r.PackageOrderNumber = c.Int(482, 487);
    r.LabelMarks = c.Text(489, 490);
    r.SpareDigit = static_cast<std::uint8_t>(c.Int(492, 492));
    r.InsertId = c.Int(494, 499);
    r.SpareFlagB = c.True(501);
    r.BundlePriceCode = c.Text(503, 507);
    r.ContainerPriceCode = c.Text(509, 513);
    r.ThreeDigitPalletOk = c.Word(515, 522, "3DGPALOK");
    r.ZipBlockValue = c.Int(524, 529);
    r.Zip3BlockValue = c.Int(531, 536);
    r.ListShare = Currency::FromString(vxrt::Trim(c.Raw(538, 543))).Raw();
    r.SpareFlagC = c.Yes(545);
    r.EntryZip = c.Text(547, 551);
    r.GroupFlag = c.Word(553, 557, "Group");
    r.PieceWeight = vxrt::StrToFloat(c.Raw(559, 566));
    // A line with these columns blank gets label number 1 rather than 0.
    r.ContainerLabelNumber = c.Optional(568, 573, 1);
    r.ResidentialCount = c.Optional(575, 579);
    r.RouteFlag = c.Yes(581);
    r.SubListNumber = c.Int(583, 587);
    r.AddressListNumber = c.Int(589, 598);
    r.EntryRecordNumber = c.Int(600, 604);
    r.SpareValueA = c.Int(606, 610);
    r.SackOrderNumber = c.Int(612, 616);
    r.SpareValueB = c.Int(618, 622);
    // Eight codes of five columns with a blank between them: the first stands in 624 to 628, the
    // last in 666 to 670.
    for (int i = 0; i < 8; ++i) r.SpareCodes[i] = c.Text(624 + 6 * i, 628 + 6 * i);
    r.NoPieceKindFlag = c.True(672);
    // Taken untrimmed, so a blank in either of the two places is kept.
    r.ListLetters = c.Raw(674, 675);
    r.SpareValueC = c.Int(677, 685);
    r.SpareValueD = c.Int(687, 695);
    r.PackagePieceTotal = c.Int(697, 702);
    r.ListEntryZip = c.Text(704, 708);
    r.TrayBarcode = c.Text(710, 734);
    r.BarcodedPieceCount = c.Int(736, 741);
    r.SpareCount = c.Int(743, 748);
    r.SecondMixedFlag = c.Word(750, 751, "Mx");
    r.FssSchemeNumber = c.Lenient(753, 757);
    r.FssFacilityNumber = c.Lenient(759, 763);
    r.SecondPackageLevel = PackageLevelCode(c.Raw(765, 768));
    // An older line keeps the package content line in the columns left blank now.
    r.EndorsementLine = c.Blank(395, 414) ? c.Text(770, 794) : c.Text(395, 414);
    // A "1" in column 809 says that the line carries its own three marks in columns 796 to 807.
    // Without it blanks there would read as false, so the values are derived instead.
    if (c.Raw(809, 809) == "1") {
        r.Machinable = c.Word(796, 799, "Mchn");
        r.SecondAutomationFlag = c.Word(801, 802, "Af");
        r.SecondMachinable = c.Word(804, 807, "Mchn");
    } else {
        // Without flags the record counts as not machinable. SecondMachinable copies this result,
        // so this assignment has to come first.
        r.Machinable = flags && flags->Machinable;
        r.SecondAutomationFlag = r.AutomationFlag;
        r.SecondMachinable = r.Machinable;
    }
    r.LabelGroupNumber = c.Optional(811, 816);
    r.BarcodedFlag = c.True(818);
    r.DeflectionFlag = c.True(820);
    r.SplitFlag = c.True(822);
    r.PalletNumber = c.Lenient(824, 829);
    // "%%%%" stands for level 20 and is tested before the table lookup; a text the table lacks
    // gives 0.
    r.PalletLevel = c.Raw(831, 834) == "%%%%" ? 20 : ContainerLevelCode(c.Raw(831, 834));
    r.SpareValueF = c.Lenient(836, 838);
    r.SpareValueG = c.Lenient(840, 842);
    r.PalletDestination = c.Text(844, 873);
    r.PalletContent = c.Text(875, 899);
    r.PalletZip = c.Text(901, 906);
    r.PalletRateLevel = c.Text(908, 911);
    r.PalletFlag = c.Yes(913);
    r.PalletBarcode = c.Text(915, 938);
    r.AsfNumber = c.Lenient(940, 945);
    r.NdcNumber = c.Lenient(947, 952);
    r.RoutePieceTotal = c.Lenient(954, 959);
    r.HomeAdcFlag = c.Word(961, 964, "HADC");
    // Written signed in its six columns (a bundle without label is negative).
    r.OriginalPackageNumber = c.Lenient(966, 971);
    r.SequenceBoundaryFlag = c.True(973);
    r.B001BoxFlag = c.True(975);
    r.LabelFlagA = c.True(977);
    r.LabelFlagB = c.True(979);
    // Compares the length without widened digits, so a short line with large numbers is still seen
    // as short: 873 characters with three extra digits count as 870 and set the flag. From 872 on,
    // column 981 decides, which the 109 blanks of padding just reach.
    r.ListOptionFlag = c.Length() < 872 || c.True(981);
    r.AepnopsListNumber = c.Lenient(983, 988);
    r.CombinedContainerNumber = c.Lenient(990, 995);
    // Text would trim a blank field to an empty string, so the blanks are put back at full width,
    // here and for the container id below.
    r.ListEntryPlus4 = c.Blank(997, 1000) ? std::string(4, ' ') : c.Text(997, 1000);
    r.ContainerId = c.Blank(1002, 1026) ? std::string(25, ' ') : c.Text(1002, 1026);
}

}  // namespace
