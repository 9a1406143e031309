// Pallet placards and container tags, and their reader.
#include "presort/outputs/VxPalletPlacards.h"

#include <cstdio>
#include <functional>

#include "presort/containers/VxPrintOrder.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxRuntime.h"
#include "presort/outputs/VxSortFlagNames.h"
#include "presort/outputs/VxTagTexts.h"

namespace {

using Rec = TVxPostalSortTableRec;

// One pallet (or, without pallets, one container) in pallet order: its
// records [First, End) and the texts of its label.
struct PalletGroup {
    std::size_t First = 0, End = 0;
    // Whether the group gets a placard or tag. Untagged groups are visited too, because
    // BuildContainerTags may take its job id from one.
    bool Tagged = false;
    // The pallet number or, without pallets, the container's label number, which is not the number
    // the records are grouped by.
    std::int32_t Number = 0;
    std::string Destination, DestinationZip, Content, Barcode;
};

// Walks the groups up to the end record; `visit` sees every group, tagged or not.
void ForEachPalletGroup(const TVxPresortContext& ctx, const std::function<void(const PalletGroup&)>& visit) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    const bool palletized = Palletized(f);
    const auto& table = ctx.SortTable->Records;
    // Groups are runs of neighbouring records with the same number, so the table must already be
    // in pallet order; otherwise one pallet would be split into several groups.
    auto groupOf = [&](const Rec& r) { return palletized ? r.PalletNumber : r.ContainerNumber; };
    // The record with zip "LASTZ" ends the walk even when more records follow it.
    auto atEnd = [&](std::size_t i) { return i >= table.size() || table[i]->Zip.View() == "LASTZ"; };
    std::int64_t key = -1;
    for (std::size_t i = 0; !atEnd(i); ++i) {
        const Rec& r = *table[i];
        // Passes over the rest of a group already visited, since the loop steps by single records
        // and does not jump to End, and over records without a pallet on a palletized list. Pallet
        // numbers 0, 0, 3, 3, 3, 4 give the groups [2, 5) and [5, 6).
        if (groupOf(r) == key || (palletized && r.PalletNumber <= 0)) continue;
        key = groupOf(r);
        PalletGroup g;
        g.First = i;
        g.End = i + 1;
        while (!atEnd(g.End) && groupOf(*table[g.End]) == key) ++g.End;
        // Every pallet is tagged, but without pallets only containers of type 5 that have a label
        // number.
        g.Tagged = palletized || (r.ContainerType == 5 && r.ContainerLabelNumber > 0);
        g.Number = palletized ? r.PalletNumber : r.ContainerLabelNumber;
        g.Destination = palletized ? r.PalletDestination.Str() : r.LabelDestination.Str();
        g.DestinationZip = palletized ? r.PalletZip.Str() : r.LabelZip.Str();
        g.Content = palletized ? r.PalletContent.Str() : r.LabelContent.Str();
        g.Barcode = palletized ? r.PalletBarcode.Str() : r.TrayBarcode.Str();
        visit(g);
    }
}

// Ends in a space, so the callers can append the number directly.
std::string PalletWord(const TVxPresortContext& ctx) {
    return ApcWording(*ctx.OptionsList->CurrentSortFlags()) ? "APC " : "Pallet ";
}

// Needs an entry record; both callers test theirs for null first.
std::string OriginOffice(const TVxEPOSWeights& a) {
    return vxrt::UpperCase(OfficeText(a.DropShipmentCityState, a.DropShipmentZip, a.DropShipmentPlus4));
}

// Writes one placard element. The entry office and the entry record come from the group's first
// record and stand for the whole group.
void AddPlacard(const TVxPresortContext& ctx, const TVxTagStatement& statement, const PalletGroup& g,
                std::vector<std::string>& lines) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    const TVxEPOSWeights* a = EntryRecordOf(ctx, ctx.SortTable->Records[g.First]->EntryRecordNumber);
    // Three sources: without an entry record, the statement's city with the list's entry zip; with
    // a record set to the default, the mailing office; otherwise the record's own office.
    std::string entry = !a                ? statement.EntryCityState + " " + f.EntryZip.Str()
                        : a->UseDefaultPoe ? MailingOfficeText(ctx, statement)
                                           : OfficeText(a->PoeCityState, a->PoeZip, a->PoePlus4);
    entry = vxrt::UpperCase(entry);
    std::string origin;
    // With a drop shipment form the office found above moves to the origin line and the drop
    // shipment office takes its place. The origin must be built first, because `entry` is
    // overwritten next.
    if (a && a->CreateDropShipmentForm) {
        origin = "ORIGIN: " + entry;
        entry = OriginOffice(*a);
    }
    lines.push_back("<palletplacard>");
    lines.push_back(Element("palletid", PalletWord(ctx) + std::to_string(g.Number)));
    lines.push_back(Element("dest", g.Destination));
    lines.push_back(Element("destzip", g.DestinationZip));
    lines.push_back(Element("content", g.Content));
    lines.push_back(Element("poe", entry));
    if (!origin.empty()) lines.push_back(Element("opoe", origin));
    lines.push_back("</palletplacard>");
}

// Pieces and bundles of the labelled records of a group.
void CountGroup(const TVxPresortContext& ctx, const PalletGroup& g, std::int64_t& pieces, std::int64_t& bundles) {
    const auto& table = ctx.SortTable->Records;
    pieces = bundles = 0;
    // A bundle is counted when the package number changes between labelled records, so the records
    // of one bundle must lie together: 7, 7, 8 counts two, but 7, 8, 7 would count three.
    std::int32_t lastBundle = 0;
    for (std::size_t i = g.First; i < g.End; ++i) {
        const Rec& r = *table[i];
        // Records without a container label add neither pieces nor bundles, and they do not
        // interrupt a bundle that goes on after them.
        if (r.ContainerLabelNumber <= 0) continue;
        // The first term is widened so that the whole sum is done in 64 bits.
        pieces += static_cast<std::int64_t>(r.Pieces) + r.FirmCopies + r.OutCountyPieces + r.OutCountyFirmCopies;
        if (r.OriginalPackageNumber != lastBundle) {
            ++bundles;
            lastBundle = r.OriginalPackageNumber;
        }
    }
}

// The entry texts and piece weight of one container tag. CityText and OriginText go into the tag
// itself, OfficeText and PieceWeight into its details.
struct ContainerTagEntry {
    std::string CityText, OfficeText, OriginText;
    double PieceWeight = 0;
};

ContainerTagEntry EntryOfContainerTag(const TVxPresortContext& ctx, const TVxTagStatement& statement, const Rec& first) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    const TVxEPOSWeights* a = EntryRecordOf(ctx, first.EntryRecordNumber);
    ContainerTagEntry e;
    // Without an entry record, or with one set to the default office, both texts name the mailing
    // office and the weight is the list's own.
    if (!a || a->UseDefaultPoe) {
        e.CityText = e.OfficeText = MailingOfficeText(ctx, statement);
        e.PieceWeight = f.PieceWeight;
    } else {
        e.CityText = OfficeText(a->PoeCityState, a->PoeZip, a->PoePlus4);
        std::string names = vxrt::Trim(a->FacilityName);
        // The address is added only behind a facility name; an address without a name is left out,
        // and the office is then just the city text.
        if (!names.empty() && !vxrt::Trim(a->FacilityAddress).empty()) names += ", " + vxrt::Trim(a->FacilityAddress);
        // Taken before CityText is put in upper case below, so the details show the city as
        // OfficeText returned it.
        e.OfficeText = names.empty() ? e.CityText : names + " " + e.CityText;
        // An entry record can have its own office and still use the list's piece weight.
        e.PieceWeight = a->UseDefaultValues ? f.PieceWeight : a->PieceWeight;
    }
    e.CityText = vxrt::UpperCase(e.CityText);
    // Comes after the upper-casing so that the origin line is in capitals too. Both texts then
    // become the drop shipment office, which drops the facility name from the details; the piece
    // weight stays as chosen above.
    if (a && a->CreateDropShipmentForm) {
        e.OriginText = "ORIGIN: " + e.CityText;
        e.CityText = e.OfficeText = OriginOffice(*a);
    }
    return e;
}

// The readable form of a 21-character container barcode: 2-1-9-9 for a 9-digit Mailer ID, else 2-1-6-12.
std::string ReadableContainerBarcode(std::string_view barcode, bool longMailerId) {
    // The last two parts share 18 characters. An id of 9 starts the parts at 1, 3, 4 and 13 with 9
    // left for the serial part; an id of 6 starts the last part at 10 with 12 left.
    const int id = longMailerId ? 9 : 6;
    return std::string(vxrt::Copy(barcode, 1, 2)) + " " + std::string(vxrt::Copy(barcode, 3, 1)) + " " +
           std::string(vxrt::Copy(barcode, 4, id)) + " " + std::string(vxrt::Copy(barcode, 4 + id, 18 - id));
}

void AddContainerTagDetails(const TVxPresortContext& ctx, const TVxTagStatement& statement, const PalletGroup& g,
                            const ContainerTagEntry& entry, const std::string& jobId, std::vector<std::string>& lines) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    const std::uint8_t mailClass = ctx.SortRules->MailClass;
    // Holds a space rather than nothing; it serves as the spacer line between the texts.
    const std::string blank = "<mailer-area> </mailer-area>";
    auto area = [&](const std::string& text) { lines.push_back(Element("mailer-area", text)); };
    lines.push_back(blank);
    lines.push_back(blank);
    // Mail class 0 gets neither the contact here nor the date further down, whatever the option
    // says.
    if (mailClass != 0 && ContainerTagContact(f)) {
        area("Postage Statement Contact: " + vxrt::Trim(statement.ContactName) + " - Phone: " +
             vxrt::Trim(statement.ContactPhone));
        lines.push_back(blank);
    }
    // A blank statement title falls back to the list name.
    area(vxrt::Trim(statement.Title).empty() ? f.ListName.Str() : statement.Title);
    if (mailClass != 0) {
        lines.push_back(blank);
        area((mailClass == 1 ? " Issue Date: " : " Mail Date: ") + statement.Date);
    }
    lines.push_back(blank);
    area("Job ID: " + jobId);
    lines.push_back(blank);
    std::int64_t pieces = 0, bundles = 0;
    CountGroup(ctx, g, pieces, bundles);
    // The weight is the group's piece count times the single piece weight chosen for its entry:
    // 1,200 pieces at 0.25 print as 300.0000.
    area("Pallet Stats: Pieces: " + GroupedCount(pieces) + " - -  Bundles: " + GroupedCount(bundles) +
         " - - Weight: " + GroupedWeight(static_cast<double>(pieces) * entry.PieceWeight));
    lines.push_back(blank);
    area(" ENTRY POST OFFICE: " + entry.OfficeText);
    lines.push_back(blank);
    lines.push_back(blank);
    // Names the section of the group's first record only, even if the group runs over several.
    area("List Section: L " + std::to_string(ctx.SortTable->Records[g.First]->ListNumber));
}

// Writes one tag from the group's texts and the entry of its first record. The job id is passed in
// because it is shared by groups entered at the same office, and it shows only when the details
// are asked for.
void AddContainerTag(const TVxPresortContext& ctx, const TVxTagStatement& statement, const PalletGroup& g,
                     const std::string& jobId, std::vector<std::string>& lines) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    const ContainerTagEntry entry = EntryOfContainerTag(ctx, statement, *ctx.SortTable->Records[g.First]);
    lines.push_back("<im-container-tag>");
    lines.push_back(Element("mailer-area", PalletWord(ctx) + std::to_string(g.Number)));
    lines.push_back(Element("destination", g.Destination));
    lines.push_back(Element("zip3or5", g.DestinationZip));
    lines.push_back(Element("cin-description", g.Content));
    lines.push_back(Element("container-bc-128b", g.Barcode));
    // A trimmed Mailer ID of seven or more characters is split as a 9-digit one, a shorter one as
    // a 6-digit one.
    lines.push_back(Element("container-bc-readable",
                            ReadableContainerBarcode(g.Barcode, vxrt::Trim(f.MailerId.View()).size() >= 7)));
    lines.push_back(Element("mailer-city-state", entry.CityText));
    if (!entry.OriginText.empty()) lines.push_back(Element("omailer-city-state", entry.OriginText));
    if (ContainerTagDetails(f)) AddContainerTagDetails(ctx, statement, g, entry, jobId, lines);
    lines.push_back("</im-container-tag>");
}

}  // namespace

// Sets commas from the right, so an insertion does not shift the places still to come: 1234567
// becomes 1234,567 and then 1,234,567. Only numbers of 4 to 9 digits are grouped; 1234567890 stays
// as it is. The sign is put back last and does not count as a digit.
std::string GroupedCount(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() >= 4 && digits.size() <= 9)
        for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return value < 0 ? "-" + digits : digits;
}

// Formats with four decimals and groups the whole part only. The sign is held apart, so it cannot
// attract a comma.
std::string GroupedWeight(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value < 0 ? -value : value);
    const std::string number = text;
    const std::size_t point = number.find('.');
    std::string grouped = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < point; ++i) {
        // A comma goes before a digit when the digits left up to the point are a multiple of
        // three: in 12345.5000 the point is at 5, so it falls before index 2 and gives
        // 12,345.5000.
        if (i > 0 && (point - i) % 3 == 0) grouped += ',';
        grouped += number[i];
    }
    grouped += number.substr(point);
    if (grouped.size() < 6) grouped.insert(0, 6 - grouped.size(), ' ');
    return grouped;
}

// The table must be in pallet order before this runs. The statement data is read once and serves
// all placards.
void BuildPalletPlacards(TVxPresortContext& ctx, std::vector<std::string>& lines) {
    const TVxTagStatement statement = TagStatement(ctx);
    AddTagDocumentHeader(lines, "palletplacards", false, "palletplacards.xsl", "palletplacards.xsd");
    ForEachPalletGroup(ctx, [&](const PalletGroup& g) {
        if (g.Tagged) AddPlacard(ctx, statement, g, lines);
    });
    lines.push_back("</palletplacards>");
}

void BuildContainerTags(TVxPresortContext& ctx, std::vector<std::string>& lines) {
    const TVxTagStatement statement = TagStatement(ctx);
    AddTagDocumentHeader(lines, "im-container-tags", true, "im-container-tag.xsl", "im-container-tag.xsd");
    std::string lastEntryZip, jobId;
    ForEachPalletGroup(ctx, [&](const PalletGroup& g) {
        // The job id is the container id of the first group entered at each office.
        const Rec& first = *ctx.SortTable->Records[g.First];
        // Runs before the Tagged test, so an untagged group can supply the job id. The zip is
        // compared with the previous group's only: entries A, B, A start a new job id at the
        // second A.
        if (first.ListEntryZip.View() != lastEntryZip) {
            lastEntryZip = first.ListEntryZip.Str();
            jobId = first.ContainerId.Str();
        }
        if (g.Tagged) AddContainerTag(ctx, statement, g, jobId, lines);
    });
    lines.push_back("</im-container-tags>");
}

// Hands out the lines one per call, as GetStatsReportLine does: the first call sorts and builds,
// "[Done]" ends the reading, and the call after it starts over.
const char* TVxPostalSort::GetPalletPlacardLine() {
    TVxPresortContext& ctx = *ctx_;
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    // A presorted list gets no placards. The index is reset as well, so a reading begun earlier
    // does not resume later.
    if (PreSortedList(f)) {
        common.PalletPlacardLineIndex = 0;
        return Output("[Done]");
    }
    if (common.PalletPlacardLineIndex == 0) {
        TVxPostalSortRules& rules = *ctx.SortRules;
        // Switched on for this sort alone, which brings the records of a pallet together for
        // ForEachPalletGroup; the rules are shared, so later sorts must not find them set.
        rules.PrintKeyLevelPrefix = rules.PrintKeyByPallet = true;
        SortByPrintOrder(ctx);
        rules.PrintKeyLevelPrefix = rules.PrintKeyByPallet = false;
        common.PalletPlacardLines = {"[Pallet Placards]"};
        try {
            // A list with a Mailer ID gets container tags with barcodes, one without gets plain
            // pallet placards.
            if (!vxrt::Trim(f.MailerId.View()).empty()) BuildContainerTags(ctx, common.PalletPlacardLines);
            else BuildPalletPlacards(ctx, common.PalletPlacardLines);
        } catch (...) {
            // Drops the half-built document. The index is still 0, so the next call builds again
            // from the start instead of handing out a part.
            common.PalletPlacardLines.clear();
            throw;
        }
    }
    if (static_cast<std::size_t>(common.PalletPlacardLineIndex) < common.PalletPlacardLines.size())
        return Output(common.PalletPlacardLines[common.PalletPlacardLineIndex++]);
    common.PalletPlacardLineIndex = 0;
    common.PalletPlacardLines.clear();
    return Output("[Done]");
}
