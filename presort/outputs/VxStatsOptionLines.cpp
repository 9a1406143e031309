// Option lines of the statistics lines.
#include "presort/outputs/VxStatsOptionLines.h"

#include "presort/outputs/VxFixedText.h"

namespace {

// Reading columns of a stored line; columns past its end read as blanks.
class StatsColumns {
public:
    // Columns count from 1 and both ends are included: the type stands in column 1, column 2 is
    // blank and the first field begins in column 3.
    StatsColumns(std::string_view line, std::size_t blanks) : r_(line, blanks) {}
    // Three ways to take text: Text drops blanks on the right, Both on both sides, and Raw keeps
    // the full width, blanks included.
    std::string Text(int first, int last) const { return r_.RightTrimmed(first, last); }
    std::string Both(int first, int last) const { return r_.Trimmed(first, last); }
    std::string Raw(int first, int last) const { return std::string(r_.Text(first, last)); }
    bool Yes(int column) const { return r_.Char(column) == 'Y'; }
    bool True(int column) const { return r_.Char(column) == 'T'; }
    char Char(int column) const { return r_.Char(column); }
    // Strict: an unsigned 32-bit text comes back as the signed value it was written from.
    std::int32_t Int(int first, int last) const { return static_cast<std::int32_t>(vxrt::StrToInt64(r_.Text(first, last))); }
    std::int32_t Lenient(int first, int last) const { return r_.LenientInt(first, last); }
    double Float(int first, int last) const { return vxrt::StrToFloat(r_.Text(first, last)); }
    bool Blank(int first, int last) const { return r_.Blank(first, last); }

private:
    TVxColumnReader r_;
};

// Before parsing, the short option lines get 26 and then 32 blanks.
constexpr std::size_t ShortLineBlanks = 26 + 32;

}  // namespace

// Fields go out in column order with one blank between them, so the widths here fix the columns
// ReadStats3541Line uses: 15 columns for the publication number are 9 to 23, and the issue date
// begins at 25. A changed width or order shifts all that follows and has to be made in the reader
// and in StatsLineWidths too.
std::string Format3541Line(const TVxUSPS3541Data& r) {
    TVxStatsLine l("8");
    // Columns 3 to 5 hold dashes in place of a list number; the number itself goes out further
    // right, at 634 to 643.
    l.Raw("---").FirstChar(r.RateCategory.View()).Text(r.PublicationNumber.View(), 15).Text(r.IssueDate.View(), 10);
    l.Text(r.UnnamedText30.View(), 15).Text(r.EditionCode.View(), 15).Text(r.UnnamedText62.View(), 5);
    l.Text(r.IssueFrequency.View(), 10).Text(r.MailingDate.View(), 10).Text(r.EntryPostOffice.View(), 35);
    l.Text(r.PublicationTitle.View(), 35).Text(r.UnnamedText162.View(), 35).Text(r.UnnamedText198.View(), 35);
    l.Float(r.AdvertisingPercentage, 5, 2).Float(r.StatementWeight, 6, 4).Float(r.SecondStatementWeight, 6, 4);
    l.Text(r.OwnerOrAgentName.View(), 30).Text(r.ContactName.View(), 30).Text(r.ContactPhone.View(), 15);
    l.YN(r.CopyCountLimitMet);
    l.Text(r.MailingAgentLine1.View(), 35).Text(r.MailingAgentLine2.View(), 35).Text(r.MailingAgentLine3.View(), 35);
    l.Text(r.UnnamedText446.View(), 20).Text(r.PublisherCustomerNumber.View(), 35).Text(r.CapsId.View(), 35);
    l.Text(r.MailingAgentCustomerNumber.View(), 35).Text(r.ImprintPermitNumber.View(), 35);
    l.Text(r.MailingAgentLine4.View(), 20).ListNumber(r.ListNumber).Text(r.UnnamedText632.View(), 6);
    l.Text(r.UnnamedText639.View(), 15).Text(r.UnnamedText655, 9);
    return l.Str();
}

void ReadStats3541Line(std::string_view line, TVxUSPS3541Data& r) {
    const StatsColumns c(line, 0);
    r.RecordType = otUsps3541;
    // A list number can stand in the narrow columns 3 to 5 or in the wide ones from 634. The wide
    // one is read later and wins when it is filled; with neither, the record keeps the number it
    // came with.
    if (c.Raw(3, 5) != "---") r.ListNumber = c.Int(3, 5);
    r.RateCategory = c.Text(7, 7);
    r.PublicationNumber = c.Text(9, 23);
    r.IssueDate = c.Text(25, 34);
    r.UnnamedText30 = c.Text(36, 50);
    r.EditionCode = c.Text(52, 66);
    r.UnnamedText62 = c.Text(68, 72);
    r.IssueFrequency = c.Text(74, 83);
    r.MailingDate = c.Text(85, 94);
    r.EntryPostOffice = c.Text(96, 130);
    r.PublicationTitle = c.Text(132, 166);
    r.UnnamedText162 = c.Text(168, 202);
    r.UnnamedText198 = c.Text(204, 238);
    r.AdvertisingPercentage = c.Float(240, 244);
    r.StatementWeight = c.Float(246, 251);
    r.SecondStatementWeight = c.Float(253, 258);
    r.OwnerOrAgentName = c.Text(260, 289);
    r.ContactName = c.Text(291, 320);
    r.ContactPhone = c.Text(322, 336);
    // One letter carries two facts: Y is met, Z is met and given, O is not met but given, and any
    // other letter is neither. A given answer stops StatementLine from working it out again.
    r.CopyCountLimitMet = c.Char(338) == 'Y' || c.Char(338) == 'Z';
    r.CopyCountLimitGiven = c.Char(338) == 'Z' || c.Char(338) == 'O';
    r.MailingAgentLine1 = c.Text(340, 374);
    r.MailingAgentLine2 = c.Text(376, 410);
    r.MailingAgentLine3 = c.Text(412, 446);
    r.UnnamedText446 = c.Text(448, 467);
    r.PublisherCustomerNumber = c.Text(469, 503);
    r.CapsId = c.Text(505, 539);
    r.MailingAgentCustomerNumber = c.Text(541, 575);
    r.ImprintPermitNumber = c.Text(577, 611);
    r.MailingAgentLine4 = c.Text(613, 632);
    if (!c.Blank(634, 643)) r.ListNumber = c.Int(634, 643);
    r.UnnamedText632 = c.Text(645, 650);
    r.UnnamedText639 = c.Text(652, 666);
    r.UnnamedText655 = c.Text(668, 676);
}

std::string Format3602Line(const TVxUSPS3602Data& r, char type) {
    TVxStatsLine l(std::string(1, type));
    l.Raw("---").FirstChar(r.UnnamedChar1.View()).Text(r.MailingPostOffice.View(), 15);
    l.Text(r.UnnamedText19.View(), 25).Text(r.UnnamedText45.View(), 35).Text(r.MailingDate.View(), 10);
    // Three blocks of four lines, 36 columns a line with its blank and 144 a block: they begin at
    // 98, 242 and 386, and the first phone number follows at 530.
    for (const auto& s : r.PermitHolderLines) l.Text(s.View(), 35);
    for (const auto& s : r.MailingAgentLines) l.Text(s.View(), 35);
    for (const auto& s : r.MailOwnerLines) l.Text(s.View(), 35);
    l.Text(r.PermitHolderPhone.View(), 15).Text(r.MailingAgentPhone.View(), 15);
    l.Text(r.SignerName.View(), 30).Text(r.SignerPhone.View(), 15).ListNumber(r.ListNumber);
    l.Text(r.PermitHolderCaps.View(), 35).Text(r.PermitHolderCrid.View(), 10).Text(r.MailingAgentCrid.View(), 10);
    l.Text(r.MailOwnerCrid.View(), 10).Text(r.UnnamedText672.View(), 6);
    for (bool mark : r.StatementBoxes) l.YN(mark);
    l.Text(r.PermitHolderNonprofitNumber.View(), 25).Text(r.MailOwnerNonprofitNumber.View(), 25);
    l.Text(r.UnnamedText751.View(), 35);
    // This column, 804, belongs to the "9" line alone; a "G" line ends at 802. StatsLineWidths
    // asks for the same two lengths.
    if (type == '9') l.YN(r.CommingledMailing);
    return l.Str();
}

void ReadStats3602Line(std::string_view line, TVxUSPS3602Data& r, char type) {
    const StatsColumns c(line, 0);
    r.RecordType = type == 'G' ? otUsps3600 : otUsps3602;
    const bool firstClass = type == 'G';
    // The First-Class list numbers are read leniently; the 3602 one only when not blank.
    if (c.Raw(3, 5) != "---") r.ListNumber = firstClass ? c.Lenient(3, 5) : c.Int(3, 5);
    r.UnnamedChar1 = c.Text(7, 7);
    r.MailingPostOffice = c.Text(9, 23);
    r.UnnamedText19 = c.Text(25, 49);
    r.UnnamedText45 = c.Text(51, 85);
    r.MailingDate = c.Text(87, 96);
    // The writer puts out block after block, while this loop takes line i of all three at once.
    // For i = 2 the columns are 170 to 204, 314 to 348 and 458 to 492.
    for (int i = 0; i < 4; ++i) {
        r.PermitHolderLines[i] = c.Text(98 + 36 * i, 132 + 36 * i);
        r.MailingAgentLines[i] = c.Text(242 + 36 * i, 276 + 36 * i);
        r.MailOwnerLines[i] = c.Text(386 + 36 * i, 420 + 36 * i);
    }
    r.PermitHolderPhone = c.Text(530, 544);
    r.MailingAgentPhone = c.Text(546, 560);
    r.SignerName = c.Text(562, 591);
    r.SignerPhone = c.Text(593, 607);
    // For "G" the wide column replaces the number from columns 3 to 5 in every case, even when it
    // is blank.
    if (firstClass) r.ListNumber = c.Lenient(609, 618);
    else if (!c.Blank(609, 618)) r.ListNumber = c.Int(609, 618);
    r.PermitHolderCaps = c.Text(620, 654);
    r.PermitHolderCrid = c.Text(656, 665);
    r.MailingAgentCrid = c.Text(667, 676);
    r.MailOwnerCrid = c.Text(678, 687);
    r.UnnamedText672 = c.Text(689, 694);
    // Each mark takes one column and a blank, so the ten stand at 696, 698 and so on to 714.
    for (int i = 0; i < 10; ++i) r.StatementBoxes[i] = c.Yes(696 + 2 * i);
    r.PermitHolderNonprofitNumber = c.Text(716, 740);
    r.MailOwnerNonprofitNumber = c.Text(742, 766);
    r.UnnamedText751 = c.Text(768, 802);
    r.CommingledMailing = !firstClass && c.Yes(804);
}

std::string FormatWeightLine(const TVxWeightRecord& r) {
    TVxStatsLine l(">");
    l.Raw("------").U(r.WeightGroup, 6).U(r.InsertId, 6).Float(r.PieceWeight, 6, 4).YN(r.UseRideAlong);
    l.Float(r.RideAlongWeight, 6, 4).Float(r.StatementWeight, 6, 4).Float(r.SecondStatementWeight, 6, 4);
    // The weight group goes out twice, at 10 to 15 and again at 66 to 70; the reader takes the
    // first and passes over the second.
    l.Float(r.AdvertisingPercentage, 5, 2).U(r.SubListNumber, 5).U(r.WeightGroup, 5).TF(r.Foreign);
    l.ListNumber(r.ListNumber).TF(r.MeetsDeflectionStandards).Text(r.Description, 130);
    l.TF(r.ListLeadFlag).U(r.EntryRecordNumber, 5).YN(r.SecondListLeadFlag).YN(r.DropShipmentFlag);
    // The last field is trimmed and not padded, so the length of the line varies with it; the
    // reader takes at most 40 columns of it, 230 to 269.
    l.Raw(vxrt::Trim(r.ListText2));
    return l.Str();
}

void ReadStatsWeightLine(std::string_view line, TVxWeightRecord& r) {
    // The 300 blanks let the unpadded last field, and text columns that a shorter line lacks, be
    // read as blanks.
    const StatsColumns c(line, 300);
    r.RecordType = otWeightRecord;
    if (c.Raw(3, 8) != "------") r.ListNumber = c.Int(3, 8);
    r.WeightGroup = c.Int(10, 15);
    r.InsertId = c.Int(17, 22);
    r.PieceWeight = c.Float(24, 29);
    r.UseRideAlong = c.Yes(31);
    r.RideAlongWeight = c.Float(33, 38);
    r.StatementWeight = c.Float(40, 45);
    r.SecondStatementWeight = c.Float(47, 52);
    r.AdvertisingPercentage = c.Float(54, 58);
    r.SubListNumber = c.Int(60, 64);
    r.Foreign = c.True(72);
    if (!c.Blank(74, 83)) r.ListNumber = c.Int(74, 83);
    r.MeetsDeflectionStandards = c.True(85);
    // Description and ListText2 are taken with their blanks, so a short text comes back filled up
    // to its columns; FormatWeightLine trims ListText2 again when writing.
    r.Description = c.Raw(87, 216);
    r.ListLeadFlag = c.True(218);
    r.EntryRecordNumber = c.Lenient(220, 224);
    r.SecondListLeadFlag = c.Yes(226);
    r.DropShipmentFlag = c.Yes(228);
    r.ListText2 = c.Raw(230, 269);
}

std::string FormatApoeLine(const TVxEPOSWeights& r) {
    TVxStatsLine l("E");
    l.Raw("------").U(r.EntryNumber, 6).Text(r.EntryName, 30).U(r.MailingFormId, 2).YN(r.UseDefaultPoe);
    l.Text(r.PoeCityState, 30).Text(r.PoeZip, 5).Text(r.PoePlus4, 4).YN(r.UseDefaultValues);
    l.Float(r.PieceWeight, 6, 4).YN(r.AutoSackCount).U(r.SackCount, 5).YN(r.AutoBundleCount).U(r.BundleCount, 5);
    l.U(r.TrayCount, 5).YN(r.AutoPalletCount).U(r.PalletCount, 5).YN(r.UseCustomEdition).Text(r.Edition, 10);
    // The entry type is written without padding into the single column 158, so it must be one
    // digit: a second digit would push every field from the facility name on one column to the
    // right of where the reader looks.
    l.ListNumber(r.ListNumber).Raw(std::to_string(r.MailEntryTypeId)).Text(r.FacilityName, 30);
    l.Text(r.FacilityAddress, 30).Text(r.UnnamedText202, 30).Text(r.LocaleCode, 6).Text(r.Permit, 6);
    l.YN(r.CreateDropShipmentForm).Text(r.DropShipmentFacilityName, 30).Text(r.DropShipmentFacilityAddress, 30);
    l.Text(r.DropShipmentCityState, 30).Text(r.DropShipmentZip, 5).Text(r.DropShipmentPlus4, 4);
    l.Text(r.DropShipmentLocaleCode, 6).YN(r.CreatePostageForm);
    return l.Str();
}

void ReadStatsApoeLine(std::string_view line, TVxEPOSWeights& r) {
    const StatsColumns c(line, ShortLineBlanks);
    r.RecordType = otApoeRecord;
    r.EntryNumber = c.Int(10, 15);
    r.EntryName = c.Both(17, 46);
    r.MailingFormId = c.Int(48, 49);
    r.UseDefaultPoe = c.Yes(51);
    r.PoeCityState = c.Both(53, 82);
    r.PoeZip = c.Both(84, 88);
    r.PoePlus4 = c.Both(90, 93);
    r.UseDefaultValues = c.Yes(95);
    r.PieceWeight = c.Float(97, 102);
    r.AutoSackCount = c.Yes(104);
    r.SackCount = c.Int(106, 110);
    r.AutoBundleCount = c.Yes(112);
    r.BundleCount = c.Int(114, 118);
    r.TrayCount = c.Int(120, 124);
    r.AutoPalletCount = c.Yes(126);
    r.PalletCount = c.Int(128, 132);
    r.UseCustomEdition = c.Yes(134);
    r.Edition = c.Both(136, 145);
    // The list number comes from these columns alone, which must hold a number; columns 3 to 8 are
    // not read here.
    r.ListNumber = c.Int(147, 156);
    r.MailEntryTypeId = c.Int(158, 158);
    r.FacilityName = c.Both(160, 189);
    r.FacilityAddress = c.Both(191, 220);
    r.UnnamedText202 = c.Both(222, 251);
    r.LocaleCode = c.Both(253, 258);
    r.Permit = c.Both(260, 265);
    r.CreateDropShipmentForm = c.Yes(267);
    r.DropShipmentFacilityName = c.Both(269, 298);
    r.DropShipmentFacilityAddress = c.Both(300, 329);
    r.DropShipmentCityState = c.Both(331, 360);
    r.DropShipmentZip = c.Both(362, 366);
    r.DropShipmentPlus4 = c.Both(368, 371);
    r.DropShipmentLocaleCode = c.Both(373, 378);
    r.CreatePostageForm = c.Yes(380);
}

// The three key lines share one layout, so only the first character tells them apart: dashes at 3
// to 8, the key at 10 to 14 and the list number at 16 to 25.
std::string FormatKeyLine(char type, std::string_view key, std::int32_t listNumber) {
    TVxStatsLine l(std::string(1, type));
    l.Raw("------").Text(key, 5).ListNumber(listNumber);
    return l.Str();
}

// Fills just the key and the list number; setting the record type is left to the caller.
void ReadStatsKeyLine(std::string_view line, char type, std::string& key, std::int32_t& listNumber) {
    const StatsColumns c(line, ShortLineBlanks);
    key = c.Text(10, 14);
    // The list number of an "F" line is read leniently, while on "1" and "<" lines a text that is
    // no number raises.
    listNumber = type == 'F' ? c.Lenient(16, 25) : c.Int(16, 25);
}

std::string FormatInsertNameLine(const TVxInsertName& r) {
    TVxStatsLine l(";");
    // A name longer than its 25 columns is cut: written whole it moved the
    // numbers after it out of their columns.
    l.Raw("------").Raw(Blanks(r.IsInsertLine ? 1 : 0, 3)).Text(vxrt::Trim(r.InsertName.View()), 25);
    l.Raw(Blanks(r.InsertNumber, 6)).Raw(Blanks(r.SubListNumber, 6)).Raw(Blanks(r.EntryRecordNumber, 6));
    l.ListNumber(r.ListNumber);
    return l.Str();
}

void ReadStatsInsertNameLine(std::string_view line, TVxInsertName& r) {
    const StatsColumns c(line, ShortLineBlanks);
    r.RecordType = otInsertName;
    // The mark is stored as a number, 1 or 0, and any number but 0 reads as set.
    r.IsInsertLine = c.Int(10, 12) != 0;
    r.InsertName = c.Both(14, 38);
    r.InsertNumber = c.Int(40, 45);
    r.SubListNumber = c.Int(47, 52);
    r.EntryRecordNumber = c.Int(54, 59);
    r.ListNumber = c.Int(61, 70);
}
