// Address label lines and their iterator.
#include "presort/outputs/VxAddressLabelLines.h"

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/outputs/VxFixedText.h"
#include "presort/outputs/VxPrintOrderKey.h"
#include "presort/outputs/VxSortFlagNames.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Fields each followed by one blank.
class LabelLine {
public:
    LabelLine() { line_.reserve(430); }
    void Text(std::string_view text, std::size_t width) {
        line_.append(text.substr(0, width));
        if (text.size() < width) line_.append(width - text.size(), ' ');
        line_ += ' ';
    }
    void Raw(std::string_view text) {
        line_ += text;
        line_ += ' ';
    }
    std::string Take() { return std::move(line_); }

private:
    std::string line_;
};

std::size_t TrimmedLength(std::string_view text) { return vxrt::TrimView(text).size(); }

std::string BarcodeCode(const TVxPresortContext& ctx, const Rec& r, const TVxAddress& a) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    const int level = r.PackageLevel;
    if (level >= 12) return "00";
    if (!vxrt::TrimView(f.MailerId.View()).empty()) {
        std::string code = "  ";
        if (TrimmedLength(a.Zip.View()) == 5 && a.PieceKind >= 1 && a.PieceKind <= 4) code = "05";
        if (code == "05" && TrimmedLength(a.Zip4.View()) == 4) code = "09";
        if (code == "09" && TrimmedLength(a.DeliveryPoint.View()) == 2) code = "11";
        return code;
    }
    const std::uint8_t shape = ctx.SortRules->Shape;
    std::string code = "00";
    if (f.UseDmm950 && !r.AutomationFlag && level > 3) code = "05";
    if (shape == 0 && r.AutomationFlag) code = "11";
    if (shape == 1 && level < 3 && f.Machinable && f.PostnetOnEcrLetters) code = "11";
    if (shape == 1 && r.AutomationFlag) code = "11";
    if (level <= 3 && f.PostnetOnEcrLetters) {
        code = "05";
        if (TrimmedLength(a.Zip4.View()) == 4) code = "09";
        if (code == "09" && TrimmedLength(a.DeliveryPoint.View()) == 2) code = "11";
    }
    return code;
}

char BreakMark(const TVxPresortContext& ctx, const Rec& r, const Rec& next) {
    char mark = ' ';
    if (next.PackageNumber != r.PackageNumber || (ctx.SortRules->MailClass == 1 && next.FirmNumber != r.FirmNumber))
        mark = '#';
    if (mark == '#' && next.ContainerNumber != r.ContainerNumber) mark = '*';
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    if (options.SackOrderHasStar && SackOrderBreakMarks(*options.CurrentSortFlags()) &&
        options.HasSackOrderBreak(r.SackOrderCode, next.SackOrderCode))
        mark = '@';
    return mark;
}

void ApplyOccupantRule(const TVxPresortContext& ctx, TVxAddress& a) {
    TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    if (ctx.SortRules->MailClass != 2 || OccupantOption(f).Empty()) return;
    const char option = vxrt::UpCase(OccupantOption(f).At(1));
    if (option == 'A' && vxrt::TrimView(a.Name.View()).empty() && !vxrt::TrimView(a.Name2.View()).empty())
        a.Name = a.Name2.View();
    if (option == 'O') a.Name = a.Name2 = "";
    if ((option == 'A' || option == 'O') && a.PieceKind != 0) {
        a.PieceKind = 4;
        const std::string line = vxrt::TrimView(a.Address1.View()).empty() ? vxrt::UpperCase(a.Address2.View())
                                                                            : vxrt::UpperCase(a.Address1.View());
        const bool box = line.find("PO BOX") != std::string::npos;
        a.Name2 = box ? "Or Current Box Holder" : "Or Current Resident";
        if (vxrt::TrimView(a.Name.View()).empty()) a.Name2 = box ? "Current Box Holder" : "Current Resident";
    }
}

void AddFullAddress(const TVxPresortContext& ctx, const Rec& r, const TVxAddress& a, LabelLine& l) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    l.Text(a.Name.View(), 30);
    l.Text(a.Name2.View(), 30);
    l.Text(a.Address1.View(), 30);
    l.Text(a.Address2.View(), 30);
    l.Text(a.City.View(), 20);
    l.Text(a.State.View(), 2);
    l.Text(a.Zip.View(), 5);
    l.Text(a.Zip4.View(), 4);
    l.Text(a.Country.View(), 15);
    const std::string sequence = Zeros(a.WalkSequence, 5);
    l.Raw(sequence.substr(sequence.size() - 5));
    if (a.LotNumber < 0) l.Raw("    ");
    else l.Raw(vxrt::PadLeft(vxrt::Copy(std::to_string(a.LotNumber), 1, 4), 4));
    l.Raw((a.LotDirection == 'A' || a.LotDirection == 'D') && a.LotNumber >= 0 ? std::string(1, a.LotDirection) : " ");
    l.Text(a.DeliveryPoint.View(), 2);
    l.Text(a.RenewalDate.View(), 10);
    l.Text(a.CarrierRoute.View(), 4);
    l.Raw(std::string(1, a.PaidStatus));
    l.Raw(a.SequenceKind.Empty() ? " " : std::string(1, a.SequenceKind.At(1)));
    l.Raw(a.InCounty ? "T" : "F");
    l.Raw(vxrt::PadLeft(vxrt::Trim(vxrt::Copy(a.CountyCode.View(), 3, 3)), 3));
    l.Raw(r.GroupFlag ? "G" : "B");
    l.Text(a.ImbData.View(), 31);
    l.Raw(vxrt::FormatU(r.ContainerNumber, 6));
    l.Raw(" ");
    l.Raw(std::string(40, ' '));
    l.Raw(a.PieceKind == 4 ? "ALTA" : a.PieceKind == 0 ? "SMPL" : "NORM");
    l.Raw(r.LabelGroupNumber > 0 ? Blanks(r.LabelGroupNumber, 6) : std::string(6, ' '));
    l.Raw(r.BarcodedFlag ? "Y" : "N");
    l.Raw("N");
    l.Raw(f.PostnetOnEcrLetters ? "Y" : "N");
    l.Raw(Zeros(r.PackageNumber, 6));
    l.Raw(Zeros(r.AepnopsListNumber, 6));
}

}  // namespace

std::int64_t RecordPieceTotal(const Rec& r) {
    return static_cast<std::int64_t>(r.Pieces) + r.FirmCopies + r.OutCountyPieces + r.OutCountyFirmCopies;
}

std::string BuildAddressLabelLine(const TVxPresortContext& ctx, const Rec& r, const Rec& next, TVxAddress& a,
                                  std::int32_t copy) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    const std::int64_t firmCopies = static_cast<std::int64_t>(r.FirmCopies) + r.OutCountyFirmCopies;
    const bool firm = r.FirmFlag && firmCopies != 0;
    const std::string_view zone = a.InCounty ? r.InCountyZoneText.View() : r.ZoneText.View();
    LabelLine l;
    l.Raw(Zeros(a.AddressId, 6));
    l.Raw(r.ContainerLabelNumber < 0 ? "N" : r.ContainerType == 5 ? "P" : r.ContainerType >= 1 && r.ContainerType <= 4 ? "T" : "S");
    l.Raw(Zeros(r.ContainerLabelNumber < 0 ? -static_cast<std::int64_t>(r.ContainerLabelNumber) : r.ContainerLabelNumber, 4));
    l.Raw(Zeros(r.OriginalPackageNumber, 6));
    l.Text(r.EndorsementLine.View(), 25);
    l.Text(zone, 4);
    l.Raw(r.SequenceType == 1 ? "W" : r.SequenceType == 2 ? "L" : " ");
    l.Raw(firm ? std::string(vxrt::PadRight(a.FirmMarker.View(), 1)) : " ");
    l.Raw(firm ? std::string(vxrt::Copy(Zeros(r.FirmNumber, 5), 1, 5)) : "00000");
    l.Raw(BarcodeCode(ctx, r, a));
    l.Raw(Blanks(r.PackageLevel, 2));
    l.Raw(vxrt::FormatU(r.ListNumber, 3));
    l.Raw(firmCopies != 0 ? Blanks(RecordPieceTotal(r), 3) : "000");
    l.Raw(std::string(1, RecordPieceTotal(r) == copy ? BreakMark(ctx, r, next) : ' '));
    l.Text(a.ShopperCarrierId.View(), 3);
    l.Text(zone, 5);
    l.Text(a.InCounty ? r.RateCode.View() : r.OutCountyRateCode.View(), 5);
    if (f.PassFullAddress) {
        ApplyOccupantRule(ctx, a);
        AddFullAddress(ctx, r, a, l);
    }
    return l.Take();
}

const char* TVxPostalSort::GetAddressLabelLine() {
    TVxPresortContext& ctx = *ctx_;
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    auto& table = ctx.SortTable->Records;
    if (common.LabelCopyNumber == -1) {
        TVxPostalSortRules& rules = *ctx.SortRules;
        rules.PrintKeyCombinedList = rules.PrintKeyAepnops = false;
        rules.PrintKeyLabelGroup = true;
        SortBySortKey(ctx);
        common.LabelRecordIndex = 0;
        common.LabelAddressIndex = table.empty() ? 0 : table[0]->FirstAddressIndex;
        common.LabelCopyNumber = 1;
        TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
        if (rules.MailClass == 2 && rules.Shape == 0 && !f.Machinable) OccupantOption(f) = "A";
    } else {
        const Rec& r = *table[common.LabelRecordIndex];
        if (!IsEndMarker(r) && RecordPieceTotal(r) == common.LabelCopyNumber) {
            ++common.LabelRecordIndex;
            common.LabelAddressIndex = table[common.LabelRecordIndex]->FirstAddressIndex;
            common.LabelCopyNumber = 1;
        } else if (!IsEndMarker(r)) {
            ++common.LabelCopyNumber;
            ++common.LabelAddressIndex;
        }
    }
    if (static_cast<std::size_t>(common.LabelRecordIndex) >= table.size() || IsEndMarker(*table[common.LabelRecordIndex])) {
        common.LabelCopyNumber = -1;
        return Output("[Done]");
    }
    const Rec& r = *table[common.LabelRecordIndex];
    const Rec& next = *table[common.LabelRecordIndex + 1];
    TVxAddress& a = ctx.AddressList->Items.at(static_cast<std::size_t>(common.LabelAddressIndex));
    return Output(BuildAddressLabelLine(ctx, r, next, a, common.LabelCopyNumber));
}
