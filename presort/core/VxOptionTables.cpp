// Column readers of the option table and statement sections.
#include "presort/core/VxOptionTables.h"

using vxrt::StrToInt;
using vxrt::Trim;

// Takes the five columns as they stand, blanks included, so a padded or short zip is stored
// without trimming.
void ReadAdditionalPOLine(std::string_view line, TVxAdditionalPOs& r) { r.Zip = vxrt::Columns(line, 1, 5); }

// The line is not padded here, so it has to reach column 12 for the count to have any characters
// to convert. Blanks inside columns 12-15 count as zero.
void ReadPostalSaturationLine(std::string_view line, TVxPostalSaturation& r) {
    const TVxColumnReader c{std::string(line)};
    r.Zip = c.Text(1, 5);
    r.CarrierRoute = c.Text(7, 10);
    r.SaturationCount = c.ZeroInt(12, 15);
}

void ReadSackOrderLine(std::string_view line, TVxSackOrder& r) {
    // Sixteen blanks guarantee that columns 1-15 exist even for an empty line, so a missing order
    // number reads as blanks and becomes 0.
    const TVxColumnReader c(line, 16);
    r.Key = c.Trimmed(1, 6);
    r.OrderNumber = c.ZeroInt(7, 9);
    // A blank entry number leaves the field as it was, which is 0 in a new record.
    if (!c.Blank(11, 15)) r.EntryNumber = StrToInt(c.Trimmed(11, 15));
}

// Only trailing blanks leave the key, so a leading blank stays part of it. The code is stored in
// upper case.
void ReadExceptionLine(std::string_view line, TVxException& r) {
    const TVxColumnReader c{std::string(line)};
    r.Key = c.RightTrimmed(1, 6);
    r.ExceptionCode = line.size() < 8 ? std::string() : c.UpperText(8);
}

// Trims both ends, whereas the SCF, B001 and pallet readers keep leading blanks.
void ReadComingleLine(std::string_view line, TVxComingle& r) { r.Zip = TVxColumnReader(line, 300).Trimmed(1, 5); }

void ReadSampleBundleLine(std::string_view line, TVxSampleBundle& r, bool usesInserts) {
    const TVxColumnReader c{std::string(line)};
    r.Zip = c.Text(1, 5);
    r.CarrierRoute = c.Text(7, 10);
    // Columns 12-16 are converted strictly, but only when inserts are in use; otherwise they are
    // ignored and cannot raise.
    if (usesInserts) r.SubListNumber = c.StrictInt(12, 16);
}

void ReadSkipSackLabelLine(std::string_view line, TVxSkipSackLabel& r) { r.Zip = vxrt::Columns(line, 1, 5); }

void ReadInsertNameLine(std::string_view line, TVxInsertName& r) {
    // A line that stops after the 25-column name grows to 50 characters, so the numbers up to
    // column 41 read as 0 instead of failing.
    const TVxColumnReader c(line, 25);
    // Only a capital H marks the other kind of line; a blank or a lower-case h still counts as an
    // insert line.
    r.IsInsertLine = c.Char(36) != 'H';
    // The name keeps its full width of 25 with trailing blanks, unlike the trimmed keys of the
    // other records.
    r.InsertName = vxrt::PadRight(c.Text(1, 25), 25);
    r.SubListNumber = c.ZeroInt(27, 29);
    r.InsertNumber = c.ZeroInt(31, 34);
    r.EntryRecordNumber = c.ZeroInt(38, 41);
}

void ReadScfZipLine(std::string_view line, TVxSCFException& r) { r.Zip = vxrt::TrimRight(vxrt::Columns(line, 1, 5)); }

void ReadInsertTableLine(std::string_view line, TVxInsertTable& r) {
    const TVxColumnReader c{std::string(line)};
    r.Zip = c.RightTrimmed(1, 5);
    r.CarrierRoute = c.RightTrimmed(7, 10);
    r.InsertNumber = c.StrictInt(12, 14);
}

void ReadB001ExceptionLine(std::string_view line, TVxB001Exceptions& r) {
    r.Zip = vxrt::TrimRight(vxrt::Columns(line, 1, 5));
}

// Also serves TVxstPalletException, which adds nothing to its base.
void ReadPalletExceptionLine(std::string_view line, TVxPalletException& r) {
    r.Key = vxrt::TrimRight(vxrt::Columns(line, 1, 6));
}

void ReadExtraInCountyZipLine(std::string_view line, TVxEXTRAICZIPS& r) {
    r.Zip = vxrt::TrimRight(vxrt::Columns(line, 1, 5));
}

void ReadScfStandardLine(std::string_view line, TVxSCFStandard& r) { r.Zip = vxrt::TrimRight(vxrt::Columns(line, 1, 5)); }

void ReadApoeLine(std::string_view line, TVxEPOSWeights& r) {
    const TVxColumnReader c(line, 150);
    // Trimming lets digits sit anywhere in their columns. A blank number is not turned into zero
    // as in ZeroInt but reaches the strict conversion as empty text. If that raises, the fields
    // assigned before it keep their new values.
    auto number = [&](int a, int b) { return StrToInt(c.Trimmed(a, b)); };
    r.EntryNumber = number(1, 6);
    r.EntryName = c.Trimmed(8, 37);
    r.MailingFormId = number(39, 40);
    // This flag lies behind all the other columns, so a line shorter than 360 characters gives
    // false.
    r.CreatePostageForm = c.Flag(360);
    r.UseDefaultPoe = c.Flag(42);
    r.FacilityName = c.Trimmed(171, 200);
    r.FacilityAddress = c.Trimmed(140, 169);
    r.PoeCityState = c.Trimmed(44, 73);
    r.PoeZip = c.Trimmed(75, 79);
    r.PoePlus4 = c.Trimmed(81, 84);
    r.MailEntryTypeId = number(138, 138);
    r.UseDefaultValues = c.Flag(86);
    r.PieceWeight = vxrt::StrToFloat(c.Trimmed(88, 93));
    r.AutoSackCount = c.Flag(95);
    r.SackCount = number(97, 101);
    r.AutoBundleCount = c.Flag(103);
    r.BundleCount = number(105, 109);
    r.TrayCount = number(111, 115);
    r.AutoPalletCount = c.Flag(117);
    r.PalletCount = number(119, 123);
    r.UseCustomEdition = c.Flag(125);
    r.Edition = c.Trimmed(127, 136);
    r.UnnamedText202 = c.Trimmed(202, 231);
    r.LocaleCode = c.Trimmed(233, 238);
    r.Permit = c.Trimmed(240, 245);
    r.CreateDropShipmentForm = c.Flag(247);
    r.DropShipmentFacilityName = c.Trimmed(249, 278);
    r.DropShipmentFacilityAddress = c.Trimmed(280, 309);
    r.DropShipmentCityState = c.Trimmed(311, 340);
    r.DropShipmentZip = c.Trimmed(342, 346);
    r.DropShipmentPlus4 = c.Trimmed(348, 351);
    r.DropShipmentLocaleCode = c.Trimmed(353, 358);
}

void ReadUsps3541Line(std::string_view line, TVxUSPS3541Data& r) {
    // The result is 300 to 800 characters long, so the weights and percentage up to column 252
    // exist on any line and read as 0 when blank.
    const TVxColumnReader c(line, 300, 800);
    r.PostageFromProgram = false;
    r.UnnamedSwitch = false;
    r.RateCategory = c.UpperText(1);
    r.PublicationNumber = c.Trimmed(3, 17);
    r.IssueDate = c.RightTrimmed(19, 28);
    r.UnnamedText30 = c.RightTrimmed(30, 44);
    r.EditionCode = c.RightTrimmed(46, 60);
    r.UnnamedText62 = c.RightTrimmed(62, 66);
    r.IssueFrequency = c.RightTrimmed(68, 77);
    r.MailingDate = c.RightTrimmed(79, 88);
    r.EntryPostOffice = c.RightTrimmed(90, 124);
    r.PublicationTitle = c.RightTrimmed(126, 160);
    r.UnnamedText162 = c.RightTrimmed(162, 196);
    r.UnnamedText198 = c.RightTrimmed(198, 232);
    r.AdvertisingPercentage = c.ZeroFloat(234, 238);
    r.StatementWeight = c.ZeroFloat(240, 245);
    r.SecondStatementWeight = c.ZeroFloat(247, 252);
    r.OwnerOrAgentName = c.Trimmed(254, 283);
    r.ContactName = c.Trimmed(285, 314);
    r.ContactPhone = c.Trimmed(316, 330);
    r.UnnamedText332 = c.Trimmed(332, 336);
    r.MailingAgentLine1 = c.Trimmed(338, 372);
    r.MailingAgentLine2 = c.Trimmed(374, 408);
    r.MailingAgentLine3 = c.Trimmed(410, 444);
    r.UnnamedText446 = c.Trimmed(446, 465);
    r.PublisherCustomerNumber = c.Trimmed(467, 501);
    r.CapsId = c.Trimmed(503, 537);
    r.MailingAgentCustomerNumber = c.Trimmed(539, 573);
    r.ImprintPermitNumber = c.Trimmed(575, 609);
    r.MailingAgentLine4 = c.Trimmed(611, 630);
    r.UnnamedText632 = c.Trimmed(632, 637);
    // The length tested includes the padding: a line of 338 characters becomes 638 and leaves this
    // text untouched, one of 339 becomes 639 and assigns it. The next test works the same way,
    // from 355 characters on.
    if (c.Line().size() > 638) r.UnnamedText639 = c.Trimmed(639, 653);
    if (c.Line().size() > 654) r.UnnamedText655 = c.Trimmed(655, 663);
}

void ReadUsps3602Line(std::string_view line, TVxUSPS3602Data& r, bool extend) {
    const TVxColumnReader c = extend ? TVxColumnReader(line, 300, 800) : TVxColumnReader(std::string(line));
    r.UnnamedChar1 = c.UpperText(1);
    r.MailingPostOffice = c.RightTrimmed(3, 17);
    r.UnnamedText19 = c.RightTrimmed(19, 43);
    r.UnnamedText45 = c.RightTrimmed(45, 79);
    r.MailingDate = c.RightTrimmed(81, 90);
    // Three blocks of four 35-character lines, each followed by a one-column gap, hence the step
    // of 36. For i = 3 the permit holder line is 200-234, just before the agent block starts at
    // 236; the owner block ends at 522.
    for (int i = 0; i < 4; ++i) {
        r.PermitHolderLines[i] = c.RightTrimmed(92 + 36 * i, 126 + 36 * i);
        r.MailingAgentLines[i] = c.RightTrimmed(236 + 36 * i, 270 + 36 * i);
        r.MailOwnerLines[i] = c.RightTrimmed(380 + 36 * i, 414 + 36 * i);
    }
    r.PermitHolderPhone = c.Trimmed(524, 538);
    r.MailingAgentPhone = c.Trimmed(540, 554);
    r.SignerName = c.Trimmed(556, 585);
    r.SignerPhone = c.Trimmed(587, 601);
    r.PermitHolderCaps = c.Trimmed(603, 637);
    r.PermitHolderCrid = c.Trimmed(639, 648);
    r.MailingAgentCrid = c.Trimmed(650, 659);
    r.MailOwnerCrid = c.Trimmed(661, 670);
    r.UnnamedText672 = c.Trimmed(672, 677);
    // The boxes occupy every second column from 679 to 697, and only a capital Y ticks one.
    for (int i = 0; i < 10; ++i) r.StatementBoxes[i] = c.UpperYes(679 + 2 * i);
    r.PermitHolderNonprofitNumber = c.Trimmed(699, 723);
    r.MailOwnerNonprofitNumber = c.Trimmed(725, 749);
    r.UnnamedText751 = c.Trimmed(751, 785);
    // An extended line always gives false, whatever column 787 holds.
    r.CommingledMailing = !extend && c.UpperYes(787);
}

// A template because texts of different capacity are different types.
template <std::size_t N>
static void TrimRightField(vxrt::ShortString<N>& s) {
    s = vxrt::TrimRight(s.View());
}

void TrimStatementTexts(TVxUSPS3541Data& r) {
    // The texts are grouped by capacity, since one pointer list can hold only a single ShortString
    // type.
    for (auto* s : {&r.PublicationNumber, &r.IssueDate, &r.UnnamedText30, &r.EditionCode}) TrimRightField(*s);
    for (auto* s : {&r.IssueFrequency, &r.MailingDate}) TrimRightField(*s);
    for (auto* s : {&r.EntryPostOffice, &r.PublicationTitle, &r.UnnamedText162, &r.UnnamedText198}) TrimRightField(*s);
    // PostageFromProgram survives only together with UnnamedSwitch. ReadUsps3541Line clears both,
    // so they must be set between reading and this call.
    if (!r.UnnamedSwitch) r.PostageFromProgram = false;
}

// Covers the texts that ReadUsps3602Line trims on the right only; those it trims on both ends are
// not revisited.
void TrimStatementTexts(TVxUSPS3602Data& r) {
    TrimRightField(r.MailingPostOffice);
    TrimRightField(r.UnnamedText19);
    TrimRightField(r.UnnamedText45);
    TrimRightField(r.MailingDate);
    for (auto& s : r.PermitHolderLines) TrimRightField(s);
    for (auto& s : r.MailingAgentLines) TrimRightField(s);
    for (auto& s : r.MailOwnerLines) TrimRightField(s);
}
