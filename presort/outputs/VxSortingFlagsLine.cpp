// The sorting-flags line: writing and reading.
#include "presort/outputs/VxSortingFlagsLine.h"

#include <algorithm>

#include "presort/core/VxOptionRecord.h"
#include "presort/outputs/VxFixedText.h"

namespace {

// Writes the sorting flags as one line of fixed columns and reads such a line back.
// FormatSortingFlagsLine appends the fields in order, so the place of each one follows from the
// widths of those before it, while ReadStatsSortingFlagsLine addresses them by absolute column.
// The two must change together: a field inserted or widened in the writer moves the columns after
// it away from where the reader looks. The choice to include entry offices travels in the line but
// is no part of the flags record, so both functions take it as a separate argument.
std::string Char1(std::string_view text) { return text.empty() ? " " : std::string(text.substr(0, 1)); }

}  // namespace

// The order of the calls is the file format. New fields belong at the end, where the reader can
// tell by the length of a line whether it has them.
std::string FormatSortingFlagsLine(const TVxSortFlags& f, bool includeEntryOffices) {
    TVxStatsLine l("0");
    // The three dashes fill columns 3 to 5, where the reader also accepts a list number; the list
    // number itself is written further on, in columns 338 to 347. The entry ZIP then starts at
    // column 7.
    l.Raw("---").Text(f.EntryZip.View(), 5).YN(f.IsPeriodicals).YN(f.IsMarketing);
    l.Raw(std::string(1, f.ShapeCode)).YN(f.WalkSequenceAscending).FirstChar(f.FirmPackagingOrder.View());
    l.YN(f.Automation).YN(f.UseDmm920Option).YN(f.LineIsNews);
    l.Signed(f.MaxPiecesPerPackage, 5).Float(f.PieceWeight, 6, 4);
    l.Signed(f.MaxPiecesPerShortTray, 5).Signed(f.MaxPiecesPerTray, 5);
    l.FirstChar(f.EntryLevel.View()).YN(f.UseEcrRates).FirstChar(f.UnnamedChar53.View()).YN(f.UseSpecialFirm);
    l.Signed(f.MinPiecesPerSack, 5).YN(f.UseDmm950).YN(f.SackOrderOverride);
    l.Float(f.RideAlongWeight, 6, 4).YN(f.UseRideAlong).Text(f.AdcEntry.View(), 5);
    l.YN(f.PostnetOnEcrLetters).YN(f.Machinable).YN(f.UseEmmTrays).YN(f.UnnamedSwitch86);
    l.YN(f.UseNameForSpecialFirms).YN(f.NonInsertedPrintLast);
    l.U(f.HomeScf, 6).U(f.MaxPiecesPerSack, 6).U(f.SackPieceFloor, 6);
    l.Text(f.ListName.View(), 30).U(f.MaxPiecesPerSackOverride, 4).U(f.MinPackagePieces, 2);
    l.YN(f.Afsm100Flats).YN(f.UnnamedSwitch133).YN(f.NonSubscribersOver10Percent);
    l.Text(f.CassDate.View(), 10).Text(f.DsfDate.View(), 10);
    l.YN(f.PassFullAddress).YN(f.L201Option).YN(f.TubsOption).YN(f.ThreeDigitPostalRouteTrays);
    l.U(f.MaxPiecesPerTub, 4).YN(f.Afsm100ThreeDigitScheme).YN(f.Afsm100FiveDigitScheme);
    l.Text(f.EntryPlus4.View(), 4).YN(f.UnnamedSwitch181).YN(f.TubsForAllLevels);
    l.Text(f.CallingProgramInfo.View(), 20).FirstChar(f.UnnamedChar206.View());
    l.YN(f.UsesInserts).YN(f.IgnoreEntryOffices).YN(f.DropUntrayedRoutes).YN(f.TenPoundSackFloor);
    l.YN(f.ElotToWalkSequence).YN(f.UsePallets).YN(f.OptionalThreeDigitPallets).YN(f.OptionalMetroPallets);
    l.U(f.MaxPiecesPerPallet, 6).U(f.MinPiecesPerPallet, 6).YN(f.UnnamedSwitch224).YN(f.Pallet500LbMinimum);
    l.U(f.DduBundleSizeOverride, 7).U(f.MaxPalletWeightOverride, 7).U(f.MinPalletWeightOverride, 7);
    l.U(f.UnnamedNumber252, 7).U(f.MarketingMaxPalletWeight, 7).U(f.MarketingMinPalletWeight, 7);
    l.YN(f.AllowInCountyRates).YN(f.UseGroupsInTubs).YN(f.UseWalkSequence).YN(f.CombineLists);
    l.YN(f.UnnamedSwitch284).YN(f.SkipTableEntryOffices).YN(f.UnnamedSwitch288).YN(f.AddPiecesToHdWs);
    l.YN(f.UseCountyCodes).YN(f.PresortedInput).ListNumber(f.ListNumber);
    // The sack weight is filled with zeros to three digits, so a weight of 70 stands as "070" in
    // columns 353 to 355. The reader takes blanks there as 70.
    l.YN(f.UnnamedSwitch307).YN(f.MeetsDeflectionStandards).Raw(Zeros(f.MaxSackWeight, 3));
    l.YN(f.UnnamedSwitch315).YN(f.SaturationCountsAreTotal);
    // Written at its full width, so the columns after it hold whatever the date.
    l.Text(f.DeliveryStatsDate.View(), 10);
    l.YN(f.UnnamedSwitch319).YN(f.OmxMadcPallets).YN(f.OmxPalletsInPhaseTwo).YN(f.UnnamedSwitch325);
    l.Text(f.InCountyPostOffice.View(), 5).YN(f.FiftyPercentRule).YN(f.ReducedSackMinimum);
    // The pallet serial has twelve digits, more than 32 bits hold.
    l.Text(f.MailerId.View(), 9).Raw(Zeros(f.PalletSerial, 12)).UZero(f.TraySerial, 8).UZero(f.PieceSerial, 9);
    l.YN(f.FullServiceRequested).YN(f.UnnamedSwitch381).YN(f.UnnamedSwitch383).YN(f.UnnamedSwitch385);
    l.YN(f.NamedPieceServiceChoice).YN(f.ServiceTypeVariant);
    // Six fixed marks hold columns 444 to 454. The reader skips them and goes on at column 456, so
    // they have to stay even though no field fills them.
    for (int i = 0; i < 6; ++i) l.Raw("N");
    l.YN(f.UnnamedSwitch401).YN(f.FullService).YN(f.LabelGroupsNumbered).Text(f.ZoneTableDate, 10);
    l.YN(f.LabelRateAdjust).YN(f.MakePalletPlacards).YN(f.IsFirstClass).YN(f.HalfSackMinimum);
    // Both forms are three characters long, which keeps the next switch at column 485. Only the
    // last digit of the rank is stored: 12 is written as "Y 2" and comes back as 2.
    l.Raw(f.UseSerialRank ? "Y " + std::to_string(f.SerialRank % 10) : "N  ");
    // The firm-bundle minimum has two digits (0 to 99), right-aligned in
    // columns 486-487: a one-digit value stands in column 487 as it always
    // did, and no value moves the columns after it.
    l.YN(includeEntryOffices).InSeparator(Blanks(std::clamp(f.FirmBundleMinimum, 0, 99), 2));
    l.YN(f.UnnamedSwitch427).YN(f.LowerSackFloorToMax).YN(f.SequenceSplitDone);
    // Held to one column each, so neither a blank nor a wider option moves the columns after it.
    l.Raw(std::to_string(std::clamp(f.SmallPackageSize, 0, 9)));
    // An empty option is written as a blank, because writing nothing would pull every later column
    // one or more places to the left.
    l.Raw(Char1(vxrt::Trim(f.UnnamedChar433)));
    l.YN(f.B001BoxFlagsSet).YN(f.UnnamedSwitch435).YN(f.EntryOfficeRoutePalletsAnySize);
    // The fixed "N" holds column 509, which the reader passes over between 507 and 511.
    l.UZero(f.UnnamedNumber439, 3).Raw("N").YN(f.AllPieceServiceChoice).YN(f.AepnopsSections).YN(f.ApcPlacards);
    l.U(f.SpecialPalletMinWeight, 7).YN(f.SpecialPallets).YN(f.UnnamedSwitch459);
    l.U(f.MinLastSackCopies, 2).U(f.MinLastTubCopies, 1);
    l.YN(f.UnnamedSwitch466).YN(f.UnnamedSwitch468).YN(f.UnnamedSwitch470).YN(f.UnnamedSwitch472);
    l.U(f.ContainerIdNumber, 10).U(f.PalletTare, 3).YN(f.BalanceMergedPackages).YN(f.AllowHomeScf);
    // The last switch stands in column 567, the highest column the reader asks for.
    l.U(f.UnnamedNumber493, 3).YN(f.UnnamedSwitch497).YN(f.UnnamedSwitch499);
    return l.Str();
}

// Fills the flags field by field from the columns the writer uses. Columns up to 530 are read
// whatever the length of the line, while those from 532 on are read only if the line reaches them.
void ReadStatsSortingFlagsLine(std::string_view text, TVxSortFlags& f, bool& includeEntryOffices) {
    const std::size_t length = text.size();
    const TVxColumnReader r(text, 800, 800);
    // Only a capital Y switches a flag on; a blank, an N or a small y reads as off.
    auto yes = [&](int column) { return r.Char(column) == 'Y'; };
    auto strict = [&](int first, int last) { return r.StrictInt(first, last); };
    auto lenient = [&](int first, int last) { return r.LenientInt(first, last); };
    // Measures the text as it was passed in, so a field the line never had can be told from one
    // that is there but blank.
    auto upTo = [&](int column) { return length >= static_cast<std::size_t>(column); };
    f.RecordType = otSortingFlags;
    // This value does not last, since columns 338 to 347 replace it below. The dashes are tested
    // first because the strict read is meant for digits.
    f.ListNumber = r.Text(3, 5) == "---" ? 0 : strict(3, 5);
    f.EntryZip = r.RightTrimmed(7, 11);
    f.IsPeriodicals = yes(13);
    f.IsMarketing = yes(15);
    const char shape = r.Upper(17);
    // The column may hold a shape letter or a Y/N switch: Y becomes F, N becomes L, and any other
    // letter is kept in upper case.
    f.ShapeCode = shape == 'Y' ? 'F' : shape == 'N' ? 'L' : shape;
    f.WalkSequenceAscending = yes(19);
    // One-character options are trimmed, so a blank column comes back as an empty string and not
    // as a blank.
    f.FirmPackagingOrder = r.RightTrimmed(21, 21);
    f.Automation = yes(23);
    f.UseDmm920Option = yes(25);
    f.LineIsNews = yes(27);
    f.MaxPiecesPerPackage = strict(29, 33);
    f.PieceWeight = vxrt::StrToFloat(r.Text(35, 40));
    f.MaxPiecesPerShortTray = strict(42, 46);
    f.MaxPiecesPerTray = strict(48, 52);
    f.EntryLevel = r.RightTrimmed(54, 54);
    f.UseEcrRates = yes(56);
    f.UnnamedChar53 = r.RightTrimmed(58, 58);
    f.UseSpecialFirm = yes(60);
    f.MinPiecesPerSack = strict(62, 66);
    f.UseDmm950 = yes(68);
    f.SackOrderOverride = yes(70);
    f.RideAlongWeight = vxrt::StrToFloat(r.Text(72, 77));
    f.UseRideAlong = yes(79);
    f.AdcEntry = r.RightTrimmed(81, 85);
    f.PostnetOnEcrLetters = yes(87);
    f.Machinable = yes(89);
    f.UseEmmTrays = yes(91);
    f.UnnamedSwitch86 = yes(93);
    f.UseNameForSpecialFirms = yes(95);
    f.NonInsertedPrintLast = yes(97);
    f.HomeScf = strict(99, 104);
    f.MaxPiecesPerSack = strict(106, 111);
    f.SackPieceFloor = strict(113, 118);
    f.ListName = r.RightTrimmed(120, 149);
    f.MaxPiecesPerSackOverride = strict(151, 154);
    f.MinPackagePieces = strict(156, 157);
    f.Afsm100Flats = yes(159);
    f.UnnamedSwitch133 = yes(161);
    f.NonSubscribersOver10Percent = yes(163);
    f.CassDate = r.RightTrimmed(165, 174);
    f.DsfDate = r.RightTrimmed(176, 185);
    f.PassFullAddress = yes(187);
    f.L201Option = yes(189);
    f.TubsOption = yes(191);
    f.ThreeDigitPostalRouteTrays = yes(193);
    f.MaxPiecesPerTub = strict(195, 198);
    f.Afsm100ThreeDigitScheme = yes(200);
    f.Afsm100FiveDigitScheme = yes(202);
    f.EntryPlus4 = r.RightTrimmed(204, 207);
    f.UnnamedSwitch181 = yes(209);
    f.TubsForAllLevels = yes(211);
    f.CallingProgramInfo = r.RightTrimmed(213, 232);
    f.UnnamedChar206 = r.RightTrimmed(234, 234);
    f.UsesInserts = yes(236);
    f.IgnoreEntryOffices = yes(238);
    f.DropUntrayedRoutes = yes(240);
    f.TenPoundSackFloor = yes(242);
    f.ElotToWalkSequence = yes(244);
    f.UsePallets = yes(246);
    f.OptionalThreeDigitPallets = yes(248);
    f.OptionalMetroPallets = yes(250);
    f.MaxPiecesPerPallet = strict(252, 257);
    f.MinPiecesPerPallet = strict(259, 264);
    f.UnnamedSwitch224 = yes(266);
    f.Pallet500LbMinimum = yes(268);
    f.DduBundleSizeOverride = strict(270, 276);
    f.MaxPalletWeightOverride = strict(278, 284);
    f.MinPalletWeightOverride = strict(286, 292);
    f.UnnamedNumber252 = strict(294, 300);
    f.MarketingMaxPalletWeight = strict(302, 308);
    f.MarketingMinPalletWeight = strict(310, 316);
    f.AllowInCountyRates = yes(318);
    f.UseGroupsInTubs = yes(320);
    f.UseWalkSequence = yes(322);
    f.CombineLists = yes(324);
    f.UnnamedSwitch284 = yes(326);
    f.SkipTableEntryOffices = yes(328);
    f.UnnamedSwitch288 = yes(330);
    f.AddPiecesToHdWs = yes(332);
    f.UseCountyCodes = yes(334);
    f.PresortedInput = yes(336);
    // Replaces the number taken from columns 3 to 5, so this assignment has to stay after that
    // one.
    f.ListNumber = strict(338, 347);
    f.UnnamedSwitch307 = yes(349);
    f.MeetsDeflectionStandards = yes(351);
    // Blanks are tested before the strict read and stand for a limit of 70.
    f.MaxSackWeight = r.Blank(353, 355) ? 70 : strict(353, 355);
    f.UnnamedSwitch315 = yes(357);
    f.SaturationCountsAreTotal = yes(359);
    f.DeliveryStatsDate = r.RightTrimmed(361, 370);
    f.UnnamedSwitch319 = yes(372);
    f.OmxMadcPallets = yes(374);
    f.OmxPalletsInPhaseTwo = yes(376);
    f.UnnamedSwitch325 = yes(378);
    f.InCountyPostOffice = r.RightTrimmed(380, 384);
    f.FiftyPercentRule = yes(386);
    f.ReducedSackMinimum = yes(388);
    f.MailerId = r.RightTrimmed(390, 398);
    // Kept in 64 bits, since twelve digits go up to 999,999,999,999.
    f.PalletSerial = vxrt::StrToInt64(r.Text(400, 411));
    // Narrowing loses nothing here or on the next line: eight digits end at 99,999,999 and nine at
    // 999,999,999, both below the 32-bit limit of 2,147,483,647.
    f.TraySerial = static_cast<std::int32_t>(vxrt::StrToInt64(r.Text(413, 420)));
    f.PieceSerial = static_cast<std::int32_t>(vxrt::StrToInt64(r.Text(422, 430)));
    f.FullServiceRequested = yes(432);
    f.UnnamedSwitch381 = yes(434);
    f.UnnamedSwitch383 = yes(436);
    f.UnnamedSwitch385 = yes(438);
    f.NamedPieceServiceChoice = yes(440);
    f.ServiceTypeVariant = yes(442);
    f.UnnamedSwitch401 = yes(456);
    f.FullService = yes(458);
    f.LabelGroupsNumbered = yes(460);
    f.ZoneTableDate = r.RightTrimmed(462, 471);
    f.LabelRateAdjust = yes(473);
    f.MakePalletPlacards = yes(475);
    f.IsFirstClass = yes(477);
    f.HalfSackMinimum = yes(479);
    f.UseSerialRank = yes(481);
    // The writer leaves this column blank when the rank is not in use, so the read has to be the
    // lenient one.
    f.SerialRank = lenient(483, 483);
    // Goes to the caller's variable, as the flags record has no field for it.
    includeEntryOffices = yes(485);
    // Starts at 486, directly after the switch in 485, because the tens digit takes the place of
    // the usual separating blank. A minimum of 5 is a blank and then "5", and 12 fills both
    // columns.
    f.FirmBundleMinimum = lenient(486, 487);
    f.UnnamedSwitch427 = yes(489);
    f.LowerSackFloorToMax = yes(491);
    f.SequenceSplitDone = yes(493);
    f.SmallPackageSize = lenient(495, 495);
    f.UnnamedChar433 = r.RightTrimmed(497, 497);
    f.B001BoxFlagsSet = yes(499);
    f.UnnamedSwitch435 = yes(501);
    f.EntryOfficeRoutePalletsAnySize = yes(503);
    f.UnnamedNumber439 = lenient(505, 507);
    f.AllPieceServiceChoice = yes(511);
    f.AepnopsSections = yes(513);
    f.ApcPlacards = yes(515);
    f.SpecialPalletMinWeight = lenient(517, 523);
    f.SpecialPallets = yes(525);
    f.UnnamedSwitch459 = yes(527);
    f.MinLastSackCopies = lenient(529, 530);
    // The tail that older, shorter lines lack: each field only when the line reaches it.
    f.MinLastTubCopies = upTo(532) ? lenient(532, 532) : 1;
    // The length is checked before the column, so on a line that ends earlier this switch and the
    // three after it are off.
    f.UnnamedSwitch466 = upTo(534) && yes(534);
    f.UnnamedSwitch468 = upTo(536) && yes(536);
    f.UnnamedSwitch470 = upTo(538) && yes(538);
    f.UnnamedSwitch472 = upTo(540) && yes(540);
    // Missing and blank both give 0, and only a filled field goes to the strict read. The length
    // test looks at the first column of the field alone.
    f.ContainerIdNumber = upTo(542) && !r.Blank(542, 551) ? strict(542, 551) : 0;
    f.PalletTare = upTo(553) && !r.Blank(553, 555) ? strict(553, 555) : 0;
    f.BalanceMergedPackages = upTo(557) && yes(557);
    // The one switch in this tail that is on when the line ends before it. Once the line reaches
    // column 559, a blank or an N there turns it off.
    f.AllowHomeScf = upTo(559) ? yes(559) : true;
    f.UnnamedNumber493 = upTo(561) && !r.Blank(561, 563) ? strict(561, 563) : 0;
    f.UnnamedSwitch497 = upTo(565) && yes(565);
    f.UnnamedSwitch499 = upTo(567) && yes(567);
}
