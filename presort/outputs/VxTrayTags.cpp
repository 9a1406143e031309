// The tray tags document and its reader.
#include "presort/outputs/VxTrayTags.h"

#include <cstdint>

#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxRuntime.h"
#include "presort/outputs/VxPrintOrderKey.h"
#include "presort/outputs/VxSortFlagNames.h"
#include "presort/outputs/VxTagTexts.h"

namespace {

using Rec = TVxPostalSortTableRec;

// One container: its records [first, last] in table order.
struct TagGroup {
    // Both pointers refer to records the sort table owns, so a group is usable only while the
    // table keeps them.
    const Rec* First = nullptr;
    const Rec* Last = nullptr;
    std::int64_t Pieces = 0;
    // Starts at 1 because the first record already opens a bundle; only a change of package number
    // adds to it.
    std::int64_t Bundles = 1;
};

std::int64_t PieceTotal(const Rec& r) {
    // The first operand is widened so that the whole sum runs in 64 bits.
    return static_cast<std::int64_t>(r.Pieces) + r.FirmCopies + r.OutCountyPieces + r.OutCountyFirmCopies;
}

// Pseudo-ZIPs (at or above "ZZZZA") and the end record get no tags.
bool Tagged(const Rec& r) { return r.Zip.View() != "LASTZ" && r.Zip.View() < "ZZZZA"; }


// Either test can take the lid away, and both need entry code 1 or 4. The entry office test skips
// levels 8, 9, 12 and 13, while the home SCF test covers 1 to 13, so a level 8 container can still
// read "No Lid" through its flag.
std::string LidText(const TVxPresortContext& ctx, const Rec& r) {
    const bool ddu = r.EntryCode == 1 || r.EntryCode == 4;
    const int level = r.ContainerLevel;
    const bool entryOffice = ctx.OptionsList->IsEntryOffice(r.Zip.View(), false) && ddu &&
                             ((level >= 1 && level <= 7) || level == 10 || level == 11);
    const bool homeScf = r.HomeScfFlag && ddu && level >= 1 && level <= 13;
    return entryOffice || homeScf ? "No Lid" : "Lid";
}

std::string TraySize(std::uint8_t type) {
    switch (type) {
        case 1: return "1 ft";
        case 2: return "2 ft";
        case 3: return "EMM";
        // A type without a name prints as its number, so 7 gives "7".
        default: return std::to_string(type);
    }
}

// The office the container is entered at, upper case, without its ZIP.
std::string EntryCityText(const TVxPresortContext& ctx, const TVxTagStatement& statement, const Rec& r) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    const TVxEPOSWeights* a = EntryRecordOf(ctx, r.EntryRecordNumber);
    std::string text;
    // The mailing's own office is used when the group has no entry record, or when the record asks
    // for the default and creates no drop shipment form. The form flag outranks the default flag,
    // which is why it is tested here as well as below.
    if (!a || (a->UseDefaultPoe && !a->CreateDropShipmentForm)) {
        text = statement.EntryCityState + " " + f.EntryZip.Str();
        if (ctx.SortRules->MailClass != 0 && !vxrt::Trim(f.EntryPlus4.View()).empty())
            text += " - " + f.EntryPlus4.Str();
    } else if (a->CreateDropShipmentForm) {
        text = OfficeText(a->DropShipmentCityState, a->DropShipmentZip, a->DropShipmentPlus4);
    } else {
        text = OfficeText(a->PoeCityState, a->PoeZip, a->PoePlus4);
    }
    text = vxrt::Trim(vxrt::UpperCase(text));
    // Strips the ZIP from the end whichever branch built the text: "RENO NV 89501 - 1234" becomes
    // "RENO NV". The emptiness test comes first because back() on an empty string is undefined.
    while (!text.empty() && (text.back() == ' ' || text.back() == '-' || (text.back() >= '0' && text.back() <= '9')))
        text.pop_back();
    return text;
}

// The readable form of a 24-digit tray barcode: 9-9-6 for a 9-digit Mailer ID, else 9-6-9.
std::string ReadableTrayBarcode(std::string_view barcode, bool longMailerId) {
    const int second = longMailerId ? 9 : 6;
    // Positions count from 1. A long ID reads 1-9, 10-18 and 19-24, the last part being 15 - 9 = 6
    // digits; otherwise the parts are 1-9, 10-15 and 16-24, the last being 15 - 6 = 9.
    return std::string(vxrt::Copy(barcode, 1, 9)) + " " + std::string(vxrt::Copy(barcode, 10, second)) + " " +
           std::string(vxrt::Copy(barcode, 10 + second, 15 - second));
}

void AddOfficialTag(const TVxPresortContext& ctx, const TVxTagStatement& statement, const TagGroup& g,
                    std::vector<std::string>& lines) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    // Label, destination, level and barcode come from the group's last record, while the piece and
    // bundle counts cover the whole group.
    const Rec& r = *g.Last;
    const std::string label = std::to_string(r.ContainerLabelNumber);
    const std::string pieces = Element("mailer-area-6", "Pieces: " + std::to_string(g.Pieces));
    const std::string bundles = Element("mailer-area-3", "Bundles: " + std::to_string(g.Bundles));
    lines.push_back("<im-tray-tag>");
    // Type 0 is worded as a sack, type 4 as a tray with a lid line, and the rest as trays with a
    // size. Type 5 does not arrive here because the caller filters it out.
    if (r.ContainerType == 0) {
        lines.push_back(Element("mailer-area", "Sack #" + label));
        lines.push_back(pieces);
        // The flag changes only the wording and the element; the number printed is the bundle
        // count either way.
        lines.push_back(r.GroupFlag ? Element("mailer-area-3", "Groups: " + std::to_string(g.Bundles)) : bundles);
        lines.push_back(Element("mailer-area-6", " "));
    } else if (r.ContainerType == 4) {
        lines.push_back(Element("mailer-area-2", LidText(ctx, r)));
        lines.push_back(Element("mailer-area", "Tray #" + label));
        lines.push_back(pieces);
        lines.push_back(bundles);
    } else {
        lines.push_back(Element("mailer-area", "Tray #" + label));
        lines.push_back(Element("mailer-area-2", "Size: " + TraySize(r.ContainerType)));
        lines.push_back(pieces);
        lines.push_back(bundles);
    }
    lines.push_back(Element("mailer-area-4", statement.Title));
    const bool periodicals = ctx.SortRules->MailClass == 1;
    lines.push_back(Element("mailer-area-5", (periodicals ? "Issue Date: " : "Mailing Date: ") + statement.Date));
    // A container numbered in a label group holds mail of more than one list.
    if (g.First->CombinedContainerNumber != 0) lines.push_back(Element("mailer-area-7", "MIXED"));
    if (Palletized(f) && r.PalletNumber > 0)
        lines.push_back(Element("mailer-area-8", (ApcWording(f) ? "APC" : "Pallet") + std::to_string(r.PalletNumber)));
    lines.push_back(Element("destination", r.LabelDestination.View()));
    lines.push_back(Element("zip3or5", vxrt::Trim(r.LabelZip.View())));
    if (!r.CarrierRoute.View().empty() && r.ContainerLevel >= 1 && r.ContainerLevel <= 3) {
        const std::string_view route = r.CarrierRoute.View();
        // Splits the route's first character from the next three, so "C001" prints as "C 001". The
        // emptiness test above keeps this from making an element for a record without a route.
        lines.push_back(Element("route", vxrt::Trim(std::string(route.substr(0, 1)) + " " +
                                                    std::string(vxrt::Copy(route, 2, 3)))));
    }
    lines.push_back(Element("cin-description", r.LabelContent.View()));
    lines.push_back(Element("mailer-name-city-state", " " + EntryCityText(ctx, statement, r)));
    const std::string mailerId = vxrt::Trim(f.MailerId.View());
    // Either condition alone is enough for the barcode elements, so an eligible list with a blank
    // Mailer ID still gets them.
    if (FullServiceEligible(f) || !mailerId.empty()) {
        lines.push_back(Element("mailer-id", f.MailerId.View()));
        lines.push_back(Element("tray-bc-128c", r.TrayBarcode.View()));
        // A trimmed ID of seven or more characters is taken as the nine-digit kind; a six-digit
        // one gives the 9-6-9 split.
        lines.push_back(Element("tray-bc-128c-readable", ReadableTrayBarcode(r.TrayBarcode.View(), mailerId.size() >= 7)));
    } else {
        // The elements are written empty rather than left out, so that each official tag has the
        // same closing set.
        lines.push_back("<mailer-id></mailer-id>");
        lines.push_back("<tray-bc-128c></tray-bc-128c>");
        lines.push_back("<tray-bc-128c-readable></tray-bc-128c-readable>");
    }
    lines.push_back("</im-tray-tag>");
}

void AddUnofficialTag(const TVxTagStatement& statement, const TagGroup& g, std::vector<std::string>& lines) {
    const Rec& r = *g.Last;
    // Widened to 64 bits so that negating the lowest 32-bit value cannot overflow. A label of -12
    // prints as "Non Container #12".
    const std::int64_t label = r.ContainerLabelNumber;
    lines.push_back("<im-tray-tag>");
    lines.push_back("<USTT-1>----- UNOFFICIAL TAG -----</USTT-1>");
    lines.push_back(Element("USTT-2", "Destination: " + r.LabelDestination.Str() + " " + r.LabelZip.Str()));
    lines.push_back(Element("USTT-3", "Bundles: " + std::to_string(g.Bundles) + "    Pieces: " + std::to_string(g.Pieces)));
    lines.push_back(Element("USTT-4", "Publication: " + statement.Title));
    lines.push_back(Element("USTT-45", "   Issue: " + statement.Date));
    lines.push_back(Element("USTT-5", "Non Container #" + std::to_string(label < 0 ? -label : label)));
    lines.push_back("<USTT-6>----- NOT FOR POST OFFICE USE -----</USTT-6>");
    lines.push_back("</im-tray-tag>");
}

}  // namespace

// Makes one pass over the table and treats neighbouring records with the same container number as
// one container. The table must therefore already be in print order, with each container's records
// together; otherwise a container would get several tags.
void BuildTrayTags(TVxPresortContext& ctx, std::vector<std::string>& lines) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    // Read before anything is appended, so a sort without a statement record raises with `lines`
    // unchanged.
    const TVxTagStatement statement = TagStatement(ctx);
    const bool alternate = f.CombineLists || Palletized(f);
    AddTagDocumentHeader(lines, "im-tray-tags", true, alternate ? "im-tray-tag-a.xsl" : "im-tray-tag.xsl",
                         alternate ? "im-tray-tag-a.xsd" : "im-tray-tag.xsd");
    const auto& table = ctx.SortTable->Records;
    std::size_t i = 0;
    // The walk ends at the first record that gets no tag, so nothing behind such a record is
    // looked at.
    while (i < table.size() && Tagged(*table[i])) {
        TagGroup g;
        g.First = table[i].get();
        g.Pieces = PieceTotal(*table[i]);
        std::size_t j = i + 1;
        for (; j < table.size() && Tagged(*table[j]) && table[j]->ContainerNumber == g.First->ContainerNumber; ++j) {
            g.Pieces += PieceTotal(*table[j]);
            // Compares neighbours only: package numbers 1, 1, 2, 1 count as three bundles.
            if (table[j]->PackageNumber != table[j - 1]->PackageNumber) ++g.Bundles;
        }
        g.Last = table[j - 1].get();
        // The sign of the label decides the tag: positive gives an official one, unless the type
        // is 5; negative gives an unofficial one if the list shows that column; zero gives none.
        const std::int32_t label = g.Last->ContainerLabelNumber;
        if (g.Last->ContainerType != 5 && label > 0) AddOfficialTag(ctx, statement, g, lines);
        else if (label < 0 && NoContainerColumn(f)) AddUnofficialTag(statement, g, lines);
        i = j;
    }
    lines.push_back("</im-tray-tags>");
}

// Hands out the document one line per call. The first call of a pass sorts the table and builds
// all the lines, later calls only move the index, and the call after the last line returns
// "[Done]".
const char* TVxPostalSort::GetSackLabelLine() {
    TVxPresortContext& ctx = *ctx_;
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    if (PreSortedList(*ctx.OptionsList->CurrentSortFlags())) {
        common.SackTagLineIndex = 0;
        return Output("[Done]");
    }
    if (common.SackTagLineIndex == 0) {
        TVxPostalSortRules& rules = *ctx.SortRules;
        // The switches are cleared in the shared rules before the sort and stay cleared when this
        // method returns.
        rules.PrintKeyCombinedList = rules.PrintKeyLabelGroup = rules.PrintKeyAepnops = false;
        SortBySortKey(ctx);
        common.SackTagLines = {"[Sack Labels]"};
        try {
            BuildTrayTags(ctx, common.SackTagLines);
        } catch (...) {
            // Drops the half-built document. The index is still 0, so the next call builds it
            // again from the start.
            common.SackTagLines.clear();
            throw;
        }
    }
    if (static_cast<std::size_t>(common.SackTagLineIndex) < common.SackTagLines.size())
        return Output(common.SackTagLines[common.SackTagLineIndex++]);
    // Index 0 marks the start of a pass, so the call after "[Done]" sorts and builds afresh.
    common.SackTagLineIndex = 0;
    common.SackTagLines.clear();
    return Output("[Done]");
}
