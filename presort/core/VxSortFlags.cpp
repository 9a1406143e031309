// Reading of the "[Sorting Flags]" line. The completion applied when the
// record is filed lives with the options list (it needs the engine).
#include "presort/core/VxSortFlags.h"

#include <algorithm>
#include <cstdio>

// Turns the fixed-column sorting flags line into a TVxSortFlags record and back.
// ReadSortingFlagsLine takes each field from its columns, and a few fields depend on ones read
// earlier, so the order of those statements matters. WriteSortingFlagsLine puts the fields at the
// same columns of a line of 499 blanks through LineWriter. A column changed on one side must be
// changed on the other as well. The two are not exact mirrors: some fields are derived on reading,
// and some columns are written with fixed or narrowed values.
void ReadSortingFlagsLine(std::string_view text, TVxSortFlags& f, const std::string& deliveryStatsDate) {
    const TVxColumnReader r(text, 300, 800);
    f.RecordType = 0;
    f.ListNumber = r.IntUnlessBlank(296, 305, 1);
    f.ContainerIdNumber = r.LenientInt(474, 483);
    // One letter decides all three, so at most one is set. IsPeriodicals must be known before the
    // switches at columns 133 and 135 are read.
    f.IsPeriodicals = r.Upper(11) == 'P';
    f.IsMarketing = r.Upper(11) == 'S';
    f.IsFirstClass = r.Upper(11) == 'F';
    f.EntryZip = r.Text(5, 9);
    // Y and N are accepted as well as the shape letters: Y becomes F and N becomes L. It must come
    // before UseDmm950, which is honoured only for shape F.
    f.ShapeCode = r.Upper(13) == 'Y' ? 'F' : r.Upper(13) == 'N' ? 'L' : r.Upper(13);
    f.WalkSequenceAscending = r.Flag(15);
    f.FirmPackagingOrder = r.UpperText(17);
    f.Automation = r.Flag(19);
    f.UseDmm920Option = r.Flag(21);
    f.LineIsNews = r.Flag(23);
    f.MaxPiecesPerPackage = r.ZeroInt(25, 28);
    // The weight also sets MinPackagePieces at the end of this method: 0.3125 still gives 15,
    // anything heavier gives 10.
    f.PieceWeight = r.ZeroFloat(30, 35);
    f.MaxPiecesPerShortTray = r.ZeroInt(43, 47);
    f.MaxPiecesPerTray = r.ZeroInt(37, 41);
    f.EntryLevel = r.UpperText(49);
    f.UseEcrRates = r.Flag(51);
    f.UnnamedChar53 = r.UpperText(53);
    // A blank column counts as yes here, so only a column filled with something other than a yes
    // turns it off.
    f.UseSpecialFirm = r.Char(55) == ' ' || r.Flag(55);
    f.UseDmm950 = r.Flag(61) && f.ShapeCode == 'F';
    f.SackOrderOverride = r.Flag(63);
    f.RideAlongWeight = r.ZeroFloat(65, 70);
    f.UseRideAlong = r.Flag(72);
    f.AdcEntry = vxrt::UpperCase(r.Text(74, 76));
    f.PostnetOnEcrLetters = r.Flag(80);
    f.Machinable = r.Flag(82);
    f.UseEmmTrays = r.Flag(84);
    f.UnnamedSwitch86 = r.Flag(86);
    f.UseNameForSpecialFirms = r.Flag(88);
    f.NonInsertedPrintLast = r.Flag(90);
    std::string sackOverride(r.Text(123, 126));
    // StrToInt allows blanks in front of a number but not behind it. With the last blank turned
    // into a zero, four blanks read as 0 instead of raising an error, and "012 " reads as 120.
    if (sackOverride.size() == 4 && sackOverride[3] == ' ') sackOverride[3] = '0';
    f.MaxPiecesPerSackOverride = vxrt::StrToInt(sackOverride);
    f.Afsm100Flats = r.Flag(131);
    f.UnnamedSwitch133 = r.Flag(133) && f.IsPeriodicals;
    f.NonSubscribersOver10Percent = r.Flag(135) && f.IsPeriodicals;
    f.ListName = r.RightTrimmed(92, 121);
    f.CassDate = r.Text(137, 146);
    f.DsfDate = r.Text(148, 157);
    f.PassFullAddress = r.Flag(159);
    f.L201Option = r.Flag(161);
    f.TubsOption = r.Flag(163);
    f.ThreeDigitPostalRouteTrays = r.Flag(165);
    f.MaxPiecesPerTub = r.StrictInt(167, 170);
    f.Afsm100ThreeDigitScheme = r.Flag(172);
    f.Afsm100FiveDigitScheme = r.Flag(174);
    f.EntryPlus4 = r.Trimmed(176, 179);
    f.UnnamedSwitch181 = r.Flag(181);
    f.TubsForAllLevels = r.Flag(183);
    f.CallingProgramInfo = r.Trimmed(185, 204);
    f.UnnamedChar206 = r.UpperText(206);
    f.UsesInserts = r.Flag(208);
    f.IgnoreEntryOffices = r.Flag(210);
    f.DropUntrayedRoutes = r.Flag(212);
    f.TenPoundSackFloor = r.Flag(214);
    f.ElotToWalkSequence = r.Flag(216);
    f.UsePallets = r.Flag(218);
    f.OptionalThreeDigitPallets = r.Flag(220);
    f.OptionalMetroPallets = r.Flag(222);
    f.UnnamedSwitch224 = r.Flag(224);
    f.Pallet500LbMinimum = r.Flag(226);
    // The field's present value is handed in for the case of blank columns, here and in the lines
    // that follow, so f must hold its defaults before the call.
    f.DduBundleSizeOverride = r.IntUnlessBlank(228, 234, f.DduBundleSizeOverride);
    f.MaxPalletWeightOverride = r.IntUnlessBlank(236, 242, f.MaxPalletWeightOverride);
    f.MinPalletWeightOverride = r.IntUnlessBlank(244, 250, f.MinPalletWeightOverride);
    f.UnnamedNumber252 = r.IntUnlessBlank(252, 258, f.UnnamedNumber252);
    f.MarketingMaxPalletWeight = r.IntUnlessBlank(260, 266, f.MarketingMaxPalletWeight);
    f.MarketingMinPalletWeight = r.IntUnlessBlank(268, 274, f.MarketingMinPalletWeight);
    f.AllowInCountyRates = r.Flag(276);
    f.UseGroupsInTubs = r.Flag(278);
    f.UseWalkSequence = r.Flag(280);
    f.CombineLists = r.Flag(282);
    f.UnnamedSwitch284 = r.Flag(284);
    f.SkipTableEntryOffices = r.Flag(286);
    f.UnnamedSwitch288 = r.Flag(288);
    f.AddPiecesToHdWs = r.Flag(290);
    f.UseCountyCodes = r.Flag(292);
    f.PresortedInput = r.Flag(294);
    f.UnnamedSwitch307 = r.Flag(307);
    f.MeetsDeflectionStandards = r.Flag(309);
    // Blank columns give 70. Other numbers are taken as they stand; the limits of 10 and 70 are
    // applied only on writing.
    f.MaxSackWeight = r.Blank(311, 313) ? 70 : r.StrictInt(311, 313);
    f.UnnamedSwitch315 = r.Flag(315);
    f.SaturationCountsAreTotal = r.Flag(317);
    f.UnnamedSwitch319 = r.Flag(319);
    f.OmxMadcPallets = r.Flag(321);
    f.OmxPalletsInPhaseTwo = r.Flag(323);
    f.UnnamedSwitch325 = r.Flag(325);
    f.InCountyPostOffice = r.Trimmed(327, 331);
    f.FiftyPercentRule = r.Flag(333);
    f.ReducedSackMinimum = r.Flag(335);
    f.MailerId = r.Trimmed(337, 345);
    // Twelve digits do not fit an Int32, hence the 64-bit conversion; the tray and piece serials
    // have at most nine and do fit. Blank columns leave the serial as it was.
    if (!r.Blank(347, 358)) f.PalletSerial = vxrt::StrToInt64(r.Text(347, 358));
    f.TraySerial = r.IntUnlessBlank(360, 367, f.TraySerial);
    f.PieceSerial = r.IntUnlessBlank(369, 377, f.PieceSerial);
    f.FullServiceRequested = r.Flag(379);
    f.UnnamedSwitch381 = r.Flag(381);
    f.UnnamedSwitch383 = r.Flag(383);
    f.UnnamedSwitch385 = r.Flag(385);
    f.NamedPieceServiceChoice = r.Flag(387);
    f.ServiceTypeVariant = r.Flag(389);
    f.UnnamedSwitch401 = r.Flag(401);
    // Takes the same column as FullServiceRequested. The writer uses only that other field, so a
    // later change to FullService does not reach the written line.
    f.FullService = r.Flag(379);
    f.ZoneTableDate = std::string(r.Text(405, 414));
    f.MakePalletPlacards = r.Flag(416);
    f.HalfSackMinimum = r.Flag(418);
    f.UseSerialRank = r.Flag(420);
    f.SerialRank = r.LenientInt(422, 422);
    f.FirmBundleMinimum = r.LenientInt(424, 425);
    f.UnnamedSwitch427 = r.Flag(427);
    f.LowerSackFloorToMax = r.Flag(429);
    f.SmallPackageSize = r.StrictInt(431, 431);
    f.UnnamedChar433 = r.UpperText(433);
    f.UnnamedSwitch435 = r.Flag(435);
    f.EntryOfficeRoutePalletsAnySize = r.Flag(437);
    f.UnnamedNumber439 = r.LenientInt(439, 441);
    f.AllPieceServiceChoice = r.Flag(445);
    // No column holds this one, so it is reset at each reading.
    f.AepnopsSections = false;
    f.ApcPlacards = r.Flag(447);
    f.SpecialPalletMinWeight = r.LenientInt(449, 455);
    f.SpecialPallets = r.Flag(457);
    f.UnnamedSwitch459 = r.Flag(459);
    f.MinLastSackCopies = r.LenientInt(461, 462);
    f.MinLastTubCopies = r.LenientInt(464, 464);
    f.UnnamedSwitch466 = r.Flag(466);
    f.UnnamedSwitch468 = r.Flag(468);
    f.UnnamedSwitch470 = r.Flag(470);
    f.UnnamedSwitch472 = r.Flag(472);
    f.PalletTare = r.LenientInt(485, 487);
    f.BalanceMergedPackages = r.Flag(489);
    f.AllowHomeScf = r.Flag(491);
    f.UnnamedNumber493 = r.StrictInt(493, 495);
    f.UnnamedSwitch497 = r.Flag(497);
    f.UnnamedSwitch499 = r.Flag(499);
    // Derived at parse time.
    f.MinPackagePieces = f.PieceWeight > 0.3125 ? 10 : 15;
    // Fixed here: columns 57 to 59, where the writer puts 024 or 001, are not read.
    f.MinPiecesPerSack = 24;
    f.DeliveryStatsDate = deliveryStatsDate;
    // The two tub options exclude each other after reading, and the one for all levels wins. A
    // line with both set is therefore written back with N at column 163.
    if (f.TubsOption && f.TubsForAllLevels) f.TubsOption = false;
}

namespace {

// Holds one line of constant length. Columns are 1-based as in the reader, and those that nothing
// is written to stay blank.
class LineWriter {
public:
    LineWriter() : line_(499, ' ') {}
    void Text(int column, std::string_view text, std::size_t width) {
        // PadRight returns exactly width characters, so the replacement cannot shift the columns
        // behind it, whether the text was too short or too long.
        line_.replace(column - 1, width, vxrt::PadRight(text, width));
    }
    void Flag(int column, bool value) { line_[column - 1] = value ? 'Y' : 'N'; }
    // A number too long for its columns loses its leading digits: 12345 in four columns becomes
    // "2345". A negative one gets its zeros in front of the sign, so -5 becomes "00-5".
    void Zeros(int column, std::int64_t value, int width) { Text(column, vxrt::PadLeft(std::to_string(value), width), width); }
    void Blanks(int column, std::int64_t value, int width) {
        Text(column, vxrt::PadLeft(std::to_string(value), width, ' '), width);
    }
    const std::string& Line() const { return line_; }

private:
    std::string line_;
};

std::string Pounds(double weight) {
    char text[32];
    std::snprintf(text, sizeof text, "%6.4f", weight);
    // Six characters are kept, and larger weights lose decimals without rounding: 0.25 gives
    // "0.2500", 12.3456 gives "12.345".
    return vxrt::BlanksToZeros(std::string(text).substr(0, 6));
}

}  // namespace

// Writes field by field at the columns ReadSortingFlagsLine reads. The mail class decides several
// formats, which the small helpers inside the method choose: how serials are filled, and which
// pallet weights are given at all.
std::string WriteSortingFlagsLine(const TVxSortFlags& f) {
    LineWriter w;
    const bool periodicals = f.IsPeriodicals;
    auto serial = [&](int column, std::int64_t value, int width) {
        // Serial 42 in eight columns is written as "00000042" for periodicals and with six blanks
        // in front otherwise. Both forms read back as 42, since leading blanks are allowed in a
        // number.
        if (periodicals) w.Zeros(column, value, width);
        else w.Blanks(column, value, width);
    };
    w.Text(1, "010", 3);
    w.Text(5, f.EntryZip.View(), 5);
    // Every class other than periodicals is written as S, and in the next line every shape other
    // than L as F.
    w.Text(11, periodicals ? "P" : "S", 1);
    w.Text(13, f.ShapeCode == 'L' ? "L" : "F", 1);
    w.Flag(15, f.WalkSequenceAscending);
    w.Text(17, periodicals ? " " : "M", 1);
    w.Flag(19, f.Automation);
    w.Flag(21, f.UseDmm920Option);
    w.Flag(23, f.LineIsNews);
    w.Zeros(25, f.MaxPiecesPerPackage, 4);
    w.Text(30, Pounds(f.PieceWeight), 6);
    w.Zeros(37, f.MaxPiecesPerTray, 5);
    w.Zeros(43, f.MaxPiecesPerShortTray, 5);
    w.Text(49, f.EntryLevel == "S" ? "S" : "D", 1);
    w.Flag(51, f.UseEcrRates);
    w.Text(53, f.UnnamedChar53.View(), 1);
    w.Flag(55, f.UseSpecialFirm);
    w.Text(57, f.ReducedSackMinimum ? "024" : "001", 3);
    w.Flag(61, f.UseDmm950);
    w.Flag(63, f.SackOrderOverride);
    w.Text(65, Pounds(f.RideAlongWeight), 6);
    w.Flag(72, f.UseRideAlong);
    // Only the beginning of the text counts. The mixed case reads back well, because the reader
    // takes the first three columns and converts them to upper case.
    w.Text(74, vxrt::UpperCase(f.AdcEntry.View()).rfind("YES", 0) == 0 ? "Yes  " : "No   ", 5);
    w.Flag(80, f.PostnetOnEcrLetters);
    w.Flag(82, f.Machinable);
    w.Flag(84, f.UseEmmTrays);
    w.Flag(86, f.UnnamedSwitch86);
    w.Flag(88, f.UseNameForSpecialFirms);
    w.Flag(90, f.NonInsertedPrintLast);
    w.Text(92, f.ListName.View(), 30);
    w.Zeros(123, f.MaxPiecesPerSackOverride, 4);
    w.Text(128, "00", 2);
    w.Flag(131, f.Afsm100Flats);
    w.Flag(133, f.UnnamedSwitch133);
    w.Flag(135, f.NonSubscribersOver10Percent);
    w.Text(137, f.CassDate.View(), 10);
    w.Text(148, f.DsfDate.View(), 10);
    w.Flag(159, f.PassFullAddress);
    w.Flag(161, f.L201Option);
    w.Flag(163, f.TubsOption);
    w.Flag(165, f.ThreeDigitPostalRouteTrays);
    w.Zeros(167, f.MaxPiecesPerTub, 4);
    w.Flag(172, f.Afsm100ThreeDigitScheme);
    w.Flag(174, f.Afsm100FiveDigitScheme);
    // The reader trims this field, and the zeros are put back here: "12" becomes "0012", and an
    // empty text becomes "0000".
    w.Text(176, vxrt::PadLeft(f.EntryPlus4.View(), 4), 4);
    w.Flag(181, f.UnnamedSwitch181);
    w.Flag(183, f.TubsForAllLevels);
    w.Text(185, f.CallingProgramInfo.View(), 20);
    w.Text(206, f.UnnamedChar206.View(), 1);
    const bool flags208[] = {f.UsesInserts, f.IgnoreEntryOffices, f.DropUntrayedRoutes, f.TenPoundSackFloor,
                             f.ElotToWalkSequence, f.UsePallets, f.OptionalThreeDigitPallets, f.OptionalMetroPallets,
                             f.UnnamedSwitch224, f.Pallet500LbMinimum};
    // The place in the array fixes the column: UsePallets at index 5 goes to 208 + 10 = 218. A
    // switch inserted in the middle would move all those behind it.
    for (int i = 0; i < 10; ++i) w.Flag(208 + 2 * i, flags208[i]);
    // Seven-column weights: blanks in front; those the mail class does not use hold zeros.
    auto weight7 = [&](int column, std::int32_t value, bool used) {
        // Zeros are not blanks to the reader: an unused weight comes back as 0, not as the value
        // the field held before.
        if (used) w.Blanks(column, value, 7);
        else w.Text(column, "0000000", 7);
    };
    weight7(228, f.DduBundleSizeOverride, periodicals);
    weight7(236, f.MaxPalletWeightOverride, true);
    weight7(244, f.MinPalletWeightOverride, true);
    weight7(252, f.UnnamedNumber252, true);
    weight7(260, f.MarketingMaxPalletWeight, !periodicals);
    weight7(268, f.MarketingMinPalletWeight, !periodicals);
    const bool flags276[] = {f.AllowInCountyRates, f.UseGroupsInTubs, f.UseWalkSequence, f.CombineLists,
                             f.UnnamedSwitch284, f.SkipTableEntryOffices, f.UnnamedSwitch288, f.AddPiecesToHdWs,
                             f.UseCountyCodes, f.PresortedInput};
    for (int i = 0; i < 10; ++i) w.Flag(276 + 2 * i, flags276[i]);
    w.Zeros(296, f.ListNumber, 10);
    w.Flag(307, f.UnnamedSwitch307);
    w.Flag(309, f.MeetsDeflectionStandards);
    // Brings the weight into the range 10 to 70 in the line only: 85 is written as "070" and 5 as
    // "010", while the field itself keeps its value.
    w.Zeros(311, std::clamp(f.MaxSackWeight, 10, 70), 3);
    const bool flags315[] = {f.UnnamedSwitch315, f.SaturationCountsAreTotal, f.UnnamedSwitch319, f.OmxMadcPallets,
                             f.OmxPalletsInPhaseTwo, f.UnnamedSwitch325};
    for (int i = 0; i < 6; ++i) w.Flag(315 + 2 * i, flags315[i]);
    w.Text(327, f.InCountyPostOffice.View(), 5);
    w.Flag(333, f.FiftyPercentRule);
    w.Flag(335, f.ReducedSackMinimum);
    w.Text(337, f.MailerId.View(), 9);
    serial(347, f.PalletSerial, 12);
    serial(360, f.TraySerial, 8);
    serial(369, f.PieceSerial, 9);
    w.Flag(379, f.FullServiceRequested);
    const bool flags381[] = {f.UnnamedSwitch381, f.UnnamedSwitch383, f.UnnamedSwitch385, f.NamedPieceServiceChoice,
                             f.ServiceTypeVariant, false, false, false, false, false, f.UnnamedSwitch401};
    // The five false entries hold columns 391 to 399, which the reader skips, so that
    // UnnamedSwitch401 at index 10 lands on 381 + 20 = 401.
    for (int i = 0; i < 11; ++i) w.Flag(381 + 2 * i, flags381[i]);
    w.Text(405, f.ZoneTableDate, 10);
    w.Flag(416, f.MakePalletPlacards);
    w.Flag(418, f.HalfSackMinimum);
    w.Flag(420, f.UseSerialRank);
    // The column takes one digit, so only the last digit of the rank is written, and a blank when
    // ranks are not in use.
    w.Text(422, f.UseSerialRank ? std::to_string(f.SerialRank % 10) : " ", 1);
    w.Zeros(424, f.FirmBundleMinimum, 2);
    w.Flag(427, f.UnnamedSwitch427);
    w.Flag(429, f.LowerSackFloorToMax);
    w.Zeros(431, f.SmallPackageSize, 1);
    w.Text(433, f.UnnamedChar433, 1);
    w.Flag(435, f.UnnamedSwitch435);
    w.Flag(437, f.EntryOfficeRoutePalletsAnySize);
    w.Zeros(439, f.UnnamedNumber439, 3);
    // The reader takes nothing from column 443; it is filled so that the line holds an N there
    // instead of a blank.
    w.Flag(443, false);
    w.Flag(445, f.AllPieceServiceChoice);
    w.Flag(447, f.ApcPlacards);
    weight7(449, f.SpecialPalletMinWeight, true);
    w.Flag(457, f.SpecialPallets);
    w.Flag(459, f.UnnamedSwitch459);
    w.Zeros(461, f.MinLastSackCopies, 2);
    w.Zeros(464, f.MinLastTubCopies, 1);
    const bool flags466[] = {f.UnnamedSwitch466, f.UnnamedSwitch468, f.UnnamedSwitch470, f.UnnamedSwitch472};
    for (int i = 0; i < 4; ++i) w.Flag(466 + 2 * i, flags466[i]);
    w.Zeros(474, f.ContainerIdNumber, 10);
    w.Zeros(485, f.PalletTare, 3);
    w.Flag(489, f.BalanceMergedPackages);
    w.Flag(491, f.AllowHomeScf);
    w.Zeros(493, f.UnnamedNumber493, 3);
    w.Flag(497, f.UnnamedSwitch497);
    // Column 499 is the last character of the line; a field added behind it needs a longer line in
    // LineWriter first.
    w.Flag(499, f.UnnamedSwitch499);
    return w.Line();
}
