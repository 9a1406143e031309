// PS Form 8125 entry documents: for each additional entry office at which
// part of a list is entered, the containers, bundles, pieces and weight it
// receives, with the heading boxes of the mailing's statement record.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/VxPostageStatements.h"
#include "statements/VxStatementDocument.h"
#include "statements/VxStatementRecords.h"

using namespace statement;

namespace {

// The box of each count number, in the order the document writes them.
struct CountBox {
    // Index into a summary's BoxCounts; numbers 2 and 9 have no box in the table below.
    int Number;
    const char* Name;
};
constexpr CountBox CountBoxes[] = {
    {3, "box13eiii"}, {4, "box13eii"},  {5, "box13ei"},    {1, "box13d"},    {6, "box13di"},
    {7, "box13dii"},  {8, "box13diii"}, {10, "box13dv"},   {11, "box13dvi"}, {12, "box13ai"},
    {13, "box13aii"}, {14, "box13aiii"}, {15, "box13aiv"}, {16, "box13av"},  {17, "box13avi"},
};

// Count 12 to 17 of a container with a second container number, by its sort level; 0 for none.
int SecondContainerCount(std::uint8_t level) {
    // Levels 0, 18 to 21 and above 23 match no test and give 0, which the caller takes as false
    // and so leaves BoxCounts alone.
    if (level == 11 || level == 22) return 12;
    if (level == 10 || level == 23) return 13;
    if ((level >= 1 && level <= 3) || (level >= 6 && level <= 9)) return 14;
    if (level == 4 || level == 5) return 15;
    if (level >= 12 && level <= 14) return 16;
    if (level >= 15 && level <= 17) return 17;
    return 0;
}

// Count 6 to 11 of a bundle on a pallet, by its bundle level; 0 for none.
int PalletBundleCount(std::uint8_t level) {
    if (level == 4 || level == 6) return 6;
    if (level == 5) return 7;
    if (level >= 1 && level <= 3) return 8;
    if (level == 7 || level == 8) return 10;
    if (level >= 9 && level <= 11) return 11;
    return 0;
}

// Counts bytes and never pads: a text that already fits comes back unchanged.
std::string Cut(std::string text, std::size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

// A weight in units of 1/`scale` pound, a half rounded up; the small
// allowance keeps a sum such as 10.4999999 from falling below its half.
std::int64_t HalfUp(double pounds, double scale) { return static_cast<std::int64_t>(std::floor(pounds * scale + 0.5 + 1e-7)); }

// "%5.0f" of a weight, a half rounded up (10.5 lb gives 11).
std::string PoundsText(double pounds) {
    char text[32];
    // Width 5 pads a short number on the left but does not cut a longer one; 32 bytes hold any
    // 64-bit value.
    std::snprintf(text, sizeof text, "%5lld", static_cast<long long>(HalfUp(pounds, 1)));
    return text;
}

}  // namespace

TVxEntrySummary TVxPostageStatements::NewEntrySummary(std::int32_t entryNumber) const {
    TVxEntrySummary summary;
    summary.EntryNumber = entryNumber;
    // Without a weight record UnitWeight keeps its initial value. Ride-along weight is added only
    // when the record says to use it.
    if (const TVxWeightRecord* weights = WeightRecord())
        summary.UnitWeight = weights->PieceWeight + (weights->UseRideAlong ? weights->RideAlongWeight : 0);
    return summary;
}

// Adds one record to a summary. The caller keeps lastBundle between calls and must pass the
// records in table order, because a new bundle is recognised only by a change from the record
// before.
void TVxPostageStatements::AddToEntrySummary(TVxEntrySummary& s, const Rec& r, std::int32_t& lastBundle) const {
    const std::uint8_t mailClass = ctx_->SortRules->MailClass;
    // Only class 1 adds extra and out-of-county copies. Widening the first operand makes the whole
    // sum 64-bit.
    const std::int64_t pieces =
        mailClass == 1 ? std::int64_t{r.Pieces} + ExtraCopies(r) + r.OutCountyPieces + r.OutCountyFirmCopies : r.Pieces;
    s.Pieces += pieces;
    s.TotalWeight += static_cast<double>(pieces) * s.UnitWeight;

    const std::uint8_t kind = ContainerKind(r);
    // The insert runs only for a positive container flag, so a record without one does not use up
    // the container's single count. The set belongs to the summary, so a container is counted once
    // for each entry office.
    if (ContainerFlag(r) > 0 && s.Containers.insert(r.ContainerNumber).second) {
        if (kind == 5) ++s.BoxCounts[1];
        if (kind == 0) ++s.BoxCounts[3];
        if (kind == 4 && SecondContainerNumber(r) == 0) ++s.BoxCounts[4];
        // A second container number moves a kind 4 container from count 4 to one of 12 to 17: sort
        // level 10 gives count 13, for example.
        if (SecondContainerNumber(r) != 0)
            if (const int count = SecondContainerCount(SortLevel(r))) ++s.BoxCounts[static_cast<std::size_t>(count)];
    }
    // Bundles off pallets all go to count 5; those on pallets (kind 5) are split by bundle level,
    // and a level without a count adds nothing.
    if (BundleNumber(r) != lastBundle && !GroupBundle(r)) {
        if (kind != 5) ++s.BoxCounts[5];
        else if (const int count = PalletBundleCount(BundleLevel(r))) ++s.BoxCounts[static_cast<std::size_t>(count)];
    }
    // Updated for group bundles too, so a following record with the same bundle number is not
    // taken for a new bundle.
    lastBundle = BundleNumber(r);

    const std::uint8_t entry = EntryKind(r);
    if (mailClass == 0) {
        // Marks are only ever switched on, so a summary whose records have different entry kinds
        // ends with several boxes marked.
        s.MarkA |= entry == 10, s.MarkB |= entry == 11, s.MarkC |= entry == 13;
        s.MarkE |= entry != 10 && entry != 11 && entry != 13;
    } else if (mailClass == 1) {
        s.MarkA |= entry == 4, s.MarkB |= entry == 5, s.MarkC |= entry == 7, s.MarkF |= entry == 6;
        // The third and fourth characters of the level entry decide mark E; a text shorter than
        // four gives an empty code and no mark.
        const std::string_view levels = ContainerLevelEntry(r);
        const std::string_view code = levels.size() >= 4 ? levels.substr(2, 2) : std::string_view();
        s.MarkE |= code == "OB" || code == "OA" || code == "OS";
    } else {
        s.MarkA |= entry == 1, s.MarkB |= entry == 2, s.MarkC |= entry == 3, s.MarkE |= entry == 0;
    }
}

// Makes one pass over the list, collecting a summary for each entry office in order of first
// appearance, then writes a form for each one. The table must hold the list's records together, as
// the walk stops at the first record of another list.
void TVxPostageStatements::Write8125Forms(std::int32_t, std::int32_t listNumber, std::int32_t firstPosition) {
    const auto& table = ctx_->SortTable->Records;
    weightList_ = listNumber;
    std::vector<TVxEntrySummary> summaries;
    // Stands for no bundle yet. The one variable runs through all entry offices, since it follows
    // the table and not a summary.
    std::int32_t lastBundle = -10000;
    for (std::size_t i = static_cast<std::size_t>(firstPosition);
         i < table.size() && !IsEndMarker(*table[i]) && table[i]->ListNumber == listNumber; ++i) {
        const Rec& r = *table[i];
        auto it = std::find_if(summaries.begin(), summaries.end(),
                               [&](const TVxEntrySummary& s) { return s.EntryNumber == ApoeNumber(r); });
        // Inserting may move the vector's elements, so the iterator is taken anew from the insert.
        if (it == summaries.end()) it = summaries.insert(summaries.end(), NewEntrySummary(ApoeNumber(r)));
        AddToEntrySummary(*it, r, lastBundle);
    }
    for (TVxEntrySummary& summary : summaries) {
        // Records without an additional entry office are summed under number 0 and get no form.
        if (summary.EntryNumber == 0) continue;
        // Write8125Form reads its totals from CurrentSummary, so each summary has to be moved
        // there first.
        CurrentSummary = std::move(summary);
        Write8125Form(listNumber);
    }
}

// Unlike Write8125Forms, puts the whole list into one summary, under the entry office of its first
// record. On return position stands at the end marker, the next list or the table's end.
void TVxPostageStatements::Gather8125SubListTotals(std::int32_t listNumber, std::int32_t& position) {
    const auto& table = ctx_->SortTable->Records;
    std::size_t i = static_cast<std::size_t>(position);
    CurrentSummary = NewEntrySummary(i < table.size() ? ApoeNumber(*table[i]) : 0);
    std::int32_t lastBundle = -10000;
    for (; i < table.size() && !IsEndMarker(*table[i]) && table[i]->ListNumber == listNumber; ++i)
        AddToEntrySummary(CurrentSummary, *table[i], lastBundle);
    position = static_cast<std::int32_t>(i);
}

// Position is a copy here, so the caller's place in the table does not move. weightList_ is
// switched only while the totals are gathered, and is put back before the form is written.
void TVxPostageStatements::Write8125SubListForm(std::int32_t listNumber, std::int32_t position) {
    ClearListTables();
    const std::int32_t listWeights = weightList_;
    weightList_ = listNumber;
    Gather8125SubListTotals(listNumber, position);
    weightList_ = listWeights;
    Write8125Form(listNumber);
}

// Writes one form from CurrentSummary, which must be filled beforehand; the heading boxes come
// from the statement record of the mail class.
void TVxPostageStatements::Write8125Form(std::int32_t listNumber) {
    const TVxEntrySummary& s = CurrentSummary;
    const TVxSortFlags& flags = Flags();
    const std::uint8_t mailClass = ctx_->SortRules->MailClass;
    const TVxEPOSWeights* apoe = FindApoeRecord(s.EntryNumber);
    // Without its entry office record the mailing's own post office stands in.
    if (!apoe)
        std::clog << "PS 8125 of list " << listNumber << ": no entry office record " << s.EntryNumber
                  << "; the post office of entry is shown\n";
    auto trimmed = [](const auto& text) { return Trimmed(text.View()); };
    auto entryOffice = [&](std::string_view office) {
        if (apoe && !apoe->UseDefaultPoe) return Trimmed(apoe->PoeCityState + " " + apoe->PoeZip + " " + apoe->PoePlus4);
        // Office and ZIP share 40 characters, then come a blank and up to four more, 45 in all.
        // Shorter texts close up, as nothing is padded.
        const std::string text = Cut(Cut(Cut(std::string(office) + flags.EntryZip.Str(), 40) + " ", 41) + flags.EntryPlus4.Str(), 45);
        return Trimmed(text);
    };
    TVxStatementDocument d;
    if (mailClass == 1) {
        const TVxUSPS3541Data& r = Statement3541;
        d.Escaped("Box3", trimmed(r.OwnerOrAgentName));
        d.Escaped("box5", trimmed(r.ContactName));
        d.Escaped("box6", trimmed(r.ContactPhone));
        d.Escaped("box7", entryOffice(r.EntryPostOffice.View()));
        d.Quoted("box9a", "X");
        d.Escaped("box10", trimmed(r.PublicationTitle));
        d.Quoted("box12d", "X");
    } else {
        // Class 0 uses the part of its 3600 record that it shares with the 3602 record, so both go
        // through the same lines below.
        const TVxUSPS3602Data& r = mailClass == 0 ? static_cast<const TVxUSPS3602Data&>(Statement3600) : Statement3602;
        const std::string agent = trimmed(r.MailingAgentLines[0]);
        // The mailing agent goes first; the permit holder stands in when the agent's first line is
        // blank.
        d.Escaped("Box3", agent.empty() ? trimmed(r.PermitHolderLines[0]) : agent);
        d.Escaped("box5", trimmed(r.SignerName));
        d.Escaped("box6", trimmed(r.SignerPhone));
        d.Escaped("box7", entryOffice(r.MailingPostOffice.View()));
        d.Quoted("box9d", "X");
        d.Escaped("box10", apoe ? Trimmed(apoe->FacilityName) : std::string());
        d.Quoted(ctx_->SortRules->Shape == 0 ? "box12d" : "box12a", "X");
    }
    if (Flag19(flags)) d.Quoted("box12b", "X");

    std::string box28;
    if (apoe) {
        // A blank name or address also drops its "~~~~", so no empty line is left in the box.
        if (!Trimmed(apoe->DropShipmentFacilityName).empty()) box28 += Trimmed(apoe->DropShipmentFacilityName) + "~~~~";
        if (!Trimmed(apoe->DropShipmentFacilityAddress).empty()) box28 += Trimmed(apoe->DropShipmentFacilityAddress) + "~~~~";
        box28 += Trimmed(apoe->DropShipmentCityState);
        if (!Trimmed(apoe->DropShipmentZip).empty()) box28 += " " + Trimmed(apoe->DropShipmentZip);
        if (!Trimmed(apoe->DropShipmentPlus4).empty()) box28 += " " + Trimmed(apoe->DropShipmentPlus4);
    }
    d.Escaped("box28", box28);
    const std::int32_t pallets = s.BoxCounts[1];
    // The half pound added here comes on top of the rounding in PoundsText: 10.2 lb without
    // pallets becomes 10.7 and prints as 11.
    d.Quoted("box11", PoundsText(s.TotalWeight + 0.5 + (pallets > 0 ? pallets * PalletWeight(flags) : 0)));
    // A count of zero leaves its box out of the document altogether.
    for (const CountBox& box : CountBoxes)
        if (const std::int32_t count = s.BoxCounts[static_cast<std::size_t>(box.Number)]; count != 0)
            d.Quoted(box.Name, ContainerCountText(count));
    d.Quoted("box8a", "X");
    // Rounded half up to whole Currency units first, so the four decimals printed come from an
    // exact value.
    d.Quoted("box8c", FixedText(Currency::FromRaw(HalfUp(s.UnitWeight, Currency::Scale)), 8, 4));
    for (auto [name, set] : {std::pair{"box14a", s.MarkA}, {"box14c", s.MarkC}, {"box14b", s.MarkB},
                             {"box14f", s.MarkF}, {"box14e", s.MarkE}})
        if (set) d.Quoted(name, "X");
    d.Quoted("box0ln", "L" + std::to_string(listNumber));
    d.Quoted("box15", "Piece count:  " + std::to_string(s.Pieces));
    d.AppendTo(*text_, engine_->PriceVersion >= 34 ? "8125 - 202607" : "8125 - 202501");
}
