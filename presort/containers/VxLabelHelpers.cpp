// The helpers every container-label run ends with.
#include "presort/containers/VxLabelHelpers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <string>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxSerialNumbers.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Walk sequences from 15000 on were added to a walk sequence.
bool AddedSequence(std::int32_t walkSequence) { return walkSequence > 14999; }

bool OneOf(std::string_view code, std::initializer_list<std::string_view> codes) {
    const std::string trimmed = vxrt::Trim(code);
    return std::find(codes.begin(), codes.end(), trimmed) != codes.end();
}

// The address of a record's piece `k` (0-based); null past the address list.
TVxAddress* AddressOf(TVxPresortContext& ctx, const Rec& r, std::int32_t k) {
    auto& items = ctx.AddressList->Items;
    const std::int64_t index = static_cast<std::int64_t>(r.FirstAddressIndex) + k;
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? &items[index] : nullptr;
}

// Barcoded pieces and tray barcodes go to records that are not entry or
// skip records, or to every record when barcode marking is forced.
bool PassesEntryTest(const TVxPresortContext& ctx, const Rec& r) {
    return !ctx.SortTable->IsEntryOrSkipRecord(r) || ctx.SortRules->ForceBarcodeMarking;
}

bool BeginsWithDigit(std::string_view text) { return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])); }

// The Intelligent Mail text of a pallet: "99M", the Mailer ID and its serial.
std::string PalletBarcodeText(const std::string& mailerId, std::int64_t serial) {
    return "99M" + mailerId + SerialDigits(vxPalletPlacard, serial, SerialLength(vxPalletPlacard, mailerId.size()));
}

// The Mailer ID of the sorting flags, checked: a wrong one would give
// barcodes that repeat other mailers' digits.
std::string CheckedMailerId(const TVxSortFlags& flags) {
    const std::string id = vxrt::Trim(flags.MailerId.View());
    const bool digits = std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if ((id.size() != 6 && id.size() != 9) || !digits)
        throw EVxSortFailure("201 The Intelligent Mail Mailer ID \"" + id + "\" is not of 6 or 9 digits");
    return id;
}

class CodeBuilder {
public:
    explicit CodeBuilder(TVxPresortContext& ctx)
        : ctx_(ctx), flags_(*ctx.OptionsList->CurrentSortFlags()), rules_(*ctx.SortRules), mailerId_(CheckedMailerId(flags_)),
          six_(mailerId_.size() == 6), family_(static_cast<TVxPostalSortKind>(ctx.PSCommon->ReportFamily)) {}

    void Run() {
        const auto& table = ctx_.SortTable->Records;
        std::string containerText;
        for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
            Rec& r = *table[i];
            if (i == 0 || r.ContainerNumber != table[i - 1]->ContainerNumber) containerText = ContainerText(r);
            if (PassesEntryTest(ctx_, r) && BeginsWithDigit(r.LabelZip.View())) r.TrayBarcode = containerText;
            if (flags_.FullService || flags_.Automation) CodePieces(r);
        }
    }

    // The Intelligent Mail text of a pallet placard or container tag; empty when the container has no label.
    std::string ContainerText(const Rec& r) {
        if (r.ContainerLabelNumber <= 0 || !BeginsWithDigit(r.LabelZip.View())) return {};
        if (r.ContainerType == 5) {
            flags_.PalletSerial = Next(flags_.PalletSerial, vxPalletPlacard);
            return PalletBarcodeText(mailerId_, flags_.PalletSerial);
        }
        flags_.TraySerial = static_cast<std::int32_t>(Next(flags_.TraySerial, vxTrayTag));
        const std::string zip = (vxrt::Trim(r.LabelZip.View()) + "00").substr(0, 5);
        return zip + std::string(vxrt::Copy(r.LabelCode.View(), 6, 3)) + "7" + mailerId_ +
               SerialDigits(vxTrayTag, flags_.TraySerial, SerialLength(vxTrayTag, mailerId_.size())) + (six_ ? "1" : "8");
    }

private:
    std::int64_t Next(std::int64_t current, TVxSerialKind kind) const {
        return GetNextSerialWithRank(current, kind, family_, flags_.UseSerialRank, flags_.SerialRank, mailerId_);
    }

    static const char* BarcodeId(const Rec& r) {
        const std::uint8_t level = r.PackageLevel;
        if ((level >= 1 && level <= 3) || r.FirmFlag) return "10";
        if (level >= 4 && level <= 6) return "20";
        if (level == 7 || level == 8) return "30";
        if (level == 9) return "40";
        if (level == 10 || level == 11) return "50";
        return "00";
    }

    std::string ServiceTypeId(const Rec& r, const TVxAddress& a) const {
        const bool named = a.PieceKind >= 1 && a.PieceKind <= 3;
        const bool x = flags_.AllPieceServiceChoice || named;
        const bool y = named ? flags_.NamedPieceServiceChoice : flags_.AllPieceServiceChoice;
        const bool variant = flags_.ServiceTypeVariant;
        const bool barcoded = r.BarcodedFlag;
        switch (rules_.MailClass) {
        case 0:
            if (rules_.Shape > 1) return {};
            if (barcoded) return variant ? (y ? "514" : "270") : (y ? "516" : "260");
            return variant ? (x ? "040" : "310") : (x ? "700" : "300");
        case 1:
            if (rules_.Shape != 0) return {};
            if (barcoded) return variant ? (x ? "045" : "146") : (x ? "038" : "147");
            return variant ? (x ? "044" : "148") : (x ? "704" : "149");
        case 2:
            if (rules_.Shape > 1) return {};
            if (barcoded) return variant ? (y ? "243" : "271") : (y ? "093" : "261");
            return variant ? (x ? "042" : "311") : (x ? "702" : "301");
        default: return {};
        }
    }

    static std::string RoutingCode(const Rec& r, const TVxAddress& a) {
        const std::string zip = vxrt::Trim(a.Zip.View());
        if (r.ContainerLevel == 18 || zip.size() != 5 || a.PieceKind < 1 || a.PieceKind > 4) return {};
        std::string code = zip;
        if (a.Zip4AsRead.View().size() == 4) code += a.Zip4AsRead.View();
        if (a.DeliveryPointAsRead.View().size() == 2) code += a.DeliveryPointAsRead.View();
        return code;
    }

    void CodePieces(Rec& r) {
        const std::int32_t pieces = PieceCount(r);
        for (std::int32_t k = 0; k < pieces; ++k) {
            TVxAddress* a = AddressOf(ctx_, r, k);
            if (!a) break;
            if (IsOccupantName(a->Name.View()) || IsOccupantName(a->Name2.View())) a->PieceKind = 4;
            flags_.PieceSerial = static_cast<std::int32_t>(Next(flags_.PieceSerial, vxMailPiece));
            const std::string tracking = BarcodeId(r) + ServiceTypeId(r, *a) + mailerId_ +
                                         SerialDigits(vxMailPiece, flags_.PieceSerial, SerialLength(vxMailPiece, mailerId_.size()));
            const std::string routing = RoutingCode(r, *a);
            a->ImbData = routing.empty() ? std::string(31, ' ') : vxrt::Trim(tracking + routing);
            if (r.BarcodedFlag) ++r.BarcodedPieceCount;
        }
    }

    TVxPresortContext& ctx_;
    TVxSortFlags& flags_;
    const TVxPostalSortRules& rules_;
    const std::string mailerId_;
    const bool six_;
    const TVxPostalSortKind family_;
};

}  // namespace

bool IsOccupantName(std::string_view name) {
    static const std::array<std::string_view, 6> whole = {"POSTAL CUSTOMER", "OCCUPANT", "HOUSEHOLDER", "RESIDENT",
                                                         "CURRENT RESIDENT", "CURRENT BOX HOLDER"};
    static const std::array<std::string_view, 2> leading = {"CURRENT RESIDENT OR", "RESIDENT OR"};
    static const std::array<std::string_view, 2> trailing = {"OR CURRENT RESIDENT", "OR RESIDENT"};
    const std::string text = vxrt::UpperCase(vxrt::Trim(name));
    for (std::string_view entry : whole)
        if (text == entry) return true;
    for (std::string_view entry : leading)
        if (text.starts_with(entry)) return true;
    for (std::string_view entry : trailing) {
        const std::size_t at = text.find(entry);
        if (at != std::string::npos && at + entry.size() == text.size()) return true;
    }
    return false;
}

bool HasCarrierRouteRate(const TVxPresortContext& ctx, const Rec& r) {
    switch (ctx.SortRules->MailClass) {
    case 1:
        return (r.Pieces > 0 && OneOf(r.RateCode.View(), {"WS", "HD", "HD+", "CR"})) ||
               (r.OutCountyPieces > 0 && OneOf(r.OutCountyRateCode.View(), {"WS", "HD", "HD+", "CR"}));
    case 2: return OneOf(r.RateCode.View(), {"HD", "HD+", "CR"});
    default: return false;
    }
}

void SplitAtSequenceBoundary(TVxPresortContext& ctx) {
    if (!ctx.SortRules->SequenceSplitFromSort) return;
    auto& table = ctx.SortTable->Records;
    for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
        Rec& r = *table[i];
        if (r.Pieces + r.OutCountyPieces <= 1 || r.FirmFlag) continue;
        const std::int32_t pieces = PieceCount(r);
        const TVxAddress* first = AddressOf(ctx, r, 0);
        const TVxAddress* last = AddressOf(ctx, r, pieces - 1);
        if (!first || !last) continue;
        const bool added = AddedSequence(first->WalkSequence);
        if (added == AddedSequence(last->WalkSequence)) continue;
        std::int32_t n = 0;
        while (n < pieces && AddressOf(ctx, r, n) && AddedSequence(AddressOf(ctx, r, n)->WalkSequence) == added) ++n;
        SplitRecordAtAddress(ctx, table, r, n, i + 1, pieces - n);
        table[i + 1]->SplitFlag = false;
        ++i;  // the new record is not examined again
    }
    ctx.OptionsList->CurrentSortFlags()->SequenceSplitDone = true;
    for (auto& r : table) {
        if (IsEndMarker(*r)) break;
        const TVxAddress* first = AddressOf(ctx, *r, 0);
        r->SequenceBoundaryFlag = first && AddedSequence(first->WalkSequence);
    }
}

void MarkBarcodedPieces(TVxPresortContext& ctx) {
    TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    if (!ctx.SortRules->BarcodesFromSort && !flags.SequenceSplitDone) return;
    flags.FullService = false;
    for (auto& record : ctx.SortTable->Records) {
        Rec& r = *record;
        if (IsEndMarker(r)) break;
        const TVxWeightRecord* weight = ctx.OptionsList->FindWeightRecord(r.ListNumber);
        const bool deflection = weight && weight->MeetsDeflectionStandards;
        if (!flags.FullServiceRequested || (!r.Machinable && r.PackageLevel > 3) || r.NoPieceKindFlag ||
            (!deflection && r.PackageLevel > 3) || r.FirmFlag) {
            r.BarcodedFlag = false;
        } else {
            const bool entry = PassesEntryTest(ctx, r);
            const bool automationRate = (r.Pieces > 0 && OneOf(r.RateCode.View(), {"5B", "3B", "BB"})) ||
                                        (r.OutCountyPieces > 0 && OneOf(r.OutCountyRateCode.View(), {"5B", "3B", "MB"}));
            r.BarcodedFlag = (r.AutomationFlag && r.Machinable && entry && automationRate) ||
                             (flags.PostnetOnEcrLetters && entry && !r.SequenceBoundaryFlag && HasCarrierRouteRate(ctx, r));
        }
        if (flags.FullServiceRequested) flags.FullService = flags.FullService || r.BarcodedFlag;
    }
}

void BuildIntelligentMailCodes(TVxPresortContext& ctx) {
    const TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    if (!ctx.SortRules->SequenceSplitFromSort || vxrt::Trim(flags.MailerId.View()).empty()) return;
    CodeBuilder(ctx).Run();
}

std::string NextContainerBarcodeText(TVxPresortContext& ctx, const Rec& record) {
    return CodeBuilder(ctx).ContainerText(record);
}

void NumberLabelGroups(TVxPresortContext& ctx) {
    const TVxPostalSortRules& rules = *ctx.SortRules;
    if (!rules.LabelGroupsFromSort) return;
    ctx.OptionsList->CurrentSortFlags()->LabelGroupsNumbered = true;
    const Rec* group = nullptr;
    std::string groupRate;
    std::int32_t number = 0;
    for (auto& record : ctx.SortTable->Records) {
        Rec& r = *record;
        const bool joins = group && r.PackageNumber == group->PackageNumber && r.AutomationFlag == group->AutomationFlag &&
                           r.BarcodedFlag == group->BarcodedFlag && r.SequenceBoundaryFlag == group->SequenceBoundaryFlag &&
                           r.RateCode.View() == groupRate &&
                           (rules.MailClass != 1 || (r.Pieces == 0) == (group->Pieces == 0)) &&
                           (rules.MailClass != 2 || r.NoPieceKindFlag == group->NoPieceKindFlag);
        if (!joins) {
            group = &r;
            groupRate = vxrt::Trim(r.RateCode.View());
            ++number;
        }
        r.LabelGroupNumber = number;
    }
}

std::string ContentIdText(std::int32_t number)
{
    const std::string digits = std::to_string(number);
    return number >= 0 && digits.size() <= 3 ? std::string(3 - digits.size(), '0') + digits : "***";
}

std::int32_t PalletLookupLevel(const Rec& record)
{
    switch (record.PalletLevel) {
    case 11: return 11;
    case 13: return record.HomeScfFlag ? 12 : 13;
    case 15: return 15;
    case 16:
    case 17: return 16;
    default: return 17;
    }
}

std::string CodeWithContentId(std::string_view code, std::string_view contentId)
{
    return std::string(code) + (code.size() == 5 ? "" : "00") + std::string(contentId);
}

std::string MixedAdcLabelName(std::string_view name)
{
    const std::string text = name.starts_with("ADC ")   ? "MXD " + std::string(name.substr(4))
                             : name.starts_with("MXD ") ? std::string(name)
                                                        : "MXD " + std::string(name);
    return text.substr(0, 30);
}

void AssignPalletBarcodes(TVxPresortContext& ctx)
{
    TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    const std::string mailerId = vxrt::Trim(flags.MailerId.View());
    if (mailerId.empty() || !flags.MakePalletPlacards || !ctx.SortRules->SequenceSplitFromSort) return;
    const auto family = static_cast<TVxPostalSortKind>(ctx.PSCommon->ReportFamily);
    std::string text;
    const auto& table = ctx.SortTable->Records;
    for (std::size_t i = 0; i < table.size(); ++i) {
        Rec& r = *table[i];
        const bool placard = BeginsWithDigit(r.PalletZip.View());
        if (i == 0 || r.PalletNumber != table[i - 1]->PalletNumber) {
            text.clear();
            const std::int64_t serial = placard ? GetNextSerialWithRank(flags.PalletSerial, vxPalletPlacard, family,
                                                                        flags.UseSerialRank, flags.SerialRank, mailerId)
                                                : -1;
            // A Mailer ID of neither 6 nor 9 digits has no serial: the pallet gets no barcode.
            if (serial >= 0) {
                flags.PalletSerial = serial;
                text = PalletBarcodeText(mailerId, serial);
            }
        }
        if (placard) r.PalletBarcode = text;
    }
}

void FinishLabelRun(TVxPresortContext& ctx, bool withPalletBarcodes)
{
    SplitAtSequenceBoundary(ctx);
    MarkBarcodedPieces(ctx);
    BuildIntelligentMailCodes(ctx);
    if (withPalletBarcodes) AssignPalletBarcodes(ctx);
    NumberLabelGroups(ctx);
}
