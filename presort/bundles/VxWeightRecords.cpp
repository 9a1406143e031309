// Weight records and AEPNOPS list numbers.
#include "presort/bundles/VxWeightRecords.h"

#include <algorithm>
#include <vector>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxTableSortOrders.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

using Rec = TVxPostalSortTableRec;

namespace {

// The record type tag is what makes the downcast valid. Returns null when the options hold no such
// statement.
const TVxUSPS3541Data* FirstStatement(const TVxPostalSortOptionsList& options) {
    for (std::size_t i = 0; i < options.Count(); ++i)
        if (options.At(i).RecordType == otUsps3541) return static_cast<const TVxUSPS3541Data*>(&options.At(i));
    return nullptr;
}

}  // namespace

void SetupWeightRecords(TVxPresortContext& ctx) {
    TVxPostalSortOptionsList& options = *ctx.OptionsList;
    const TVxRecordList& table = ctx.SortTable->Records;
    const TVxSortFlags& f = *options.CurrentSortFlags();
    // The last entry is the end marker, so the one before it holds the highest list number,
    // provided the table is ordered by list. Lists 1, 1, 2, 3 and the marker give 3 groups; a
    // table of fewer than two entries gives none.
    const std::int32_t groups = table.size() >= 2 ? table[table.size() - 2]->ListNumber : 0;
    // Outside mail class 1 the statement stays null and the three statement fields keep their
    // defaults.
    const TVxUSPS3541Data* statement = ctx.SortRules->MailClass == 1 ? FirstStatement(options) : nullptr;
    // Kept across groups: since lists ascend, each search starts where the last found group began,
    // instead of at the top.
    std::size_t cursor = 0;
    for (std::int32_t g = 1; g <= groups; ++g) {
        auto w = std::make_unique<TVxWeightRecord>();
        w->ListNumber = f.ListNumber;
        w->RecordType = otWeightRecord;
        w->WeightGroup = g;
        w->InsertId = LookupListValue1(table, g);
        w->PieceWeight = f.PieceWeight;
        w->UseRideAlong = f.UseRideAlong;
        w->RideAlongWeight = f.RideAlongWeight;
        if (statement) {
            w->StatementWeight = statement->StatementWeight;
            w->SecondStatementWeight = statement->SecondStatementWeight;
            w->AdvertisingPercentage = statement->AdvertisingPercentage;
        }
        w->SubListNumber = LookupListValue2(table, g);
        w->MeetsDeflectionStandards = f.MeetsDeflectionStandards;
        w->Description = std::string(130, ' ');
        w->EntryRecordNumber = LookupListValue3(table, g);
        // A group the table does not hold leaves the cursor where it stands,
        // never past the end marker.
        std::size_t at = cursor;
        while (at < table.size() && !IsEndMarker(*table[at]) && table[at]->ListNumber != g) ++at;
        if (at < table.size() && !IsEndMarker(*table[at])) {
            cursor = at;
            if (table[at]->ListNumber == 4) w->Description.clear();
            // The group's first record decides for the whole group. A numeric ZIP such as "60601"
            // sorts below "ZZZZA" and is not foreign.
            w->Foreign = table[at]->Zip > "ZZZZA";
        }
        options.FillRecord(otWeightRecord, std::move(w));
    }
    // Searched for only after the records are filed, and left at -1 when there is no weight
    // record.
    options.WeightFirstIndex = -1;
    for (std::size_t i = 0; i < options.Count(); ++i)
        if (options.At(i).RecordType == otWeightRecord) {
            options.WeightFirstIndex = static_cast<std::int32_t>(i);
            break;
        }
}

// Columns, counted from 1: ZIP 1-5, entry letter 7, weight group 9-13, lead flag 15, form flag 17,
// insert 20-24. The comparison and the renumbering read and patch these positions directly, so a
// change of layout must be made in all three.
std::string BuildAepnopsLine(const TVxPresortContext& ctx, const TVxWeightRecord& w) {
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    const TVxSortFlags& f = *options.CurrentSortFlags();
    const TVxEPOSWeights* e = w.EntryRecordNumber != 0 ? options.FindApoeRecord(w.EntryRecordNumber) : nullptr;
    // Without an entry record, or with one that asks for the default, ZIP and letter come from the
    // sort flags.
    const bool flagsEntry = !e || e->UseDefaultPoe;
    std::string zip = w.SubListNumber == 32767 ? "ZZZZZ" : flagsEntry ? f.EntryZip.Str() : e->PoeZip;
    // The leading blank lets the type id serve as the index: 1 gives 'D', 5 gives 'F'. Ids outside
    // 1 to 5 keep the blank.
    static const char letters[] = " DSBAF";
    char letter = ' ';
    if (flagsEntry) letter = f.EntryLevel.Empty() ? ' ' : f.EntryLevel.At(1);
    else if (e->MailEntryTypeId >= 1 && e->MailEntryTypeId <= 5) letter = letters[e->MailEntryTypeId];
    // Foreign wins over the other conditions and puts 'Z' in both flag columns.
    const char lead = w.Foreign ? 'Z' : (w.SubListNumber == 0 || (e && e->CreatePostageForm)) ? 'Y' : 'N';
    const char form8125 = w.Foreign ? 'Z' : (e && e->CreateDropShipmentForm) ? 'Y' : 'N';
    return vxrt::PadRight(zip, 5) + " " + letter + " " + ZeroFilled(w.WeightGroup, 5) + " " + lead + " " + form8125 +
           "  " + ZeroFilled(w.InsertId, 5);
}

int CompareAepnopsLines(const std::string& a, const std::string& b) {
    auto cmp = [](std::string_view x, std::string_view y) { return x < y ? -1 : x > y ? 1 : 0; };
    auto cols = [](const std::string& line, int first, int last) { return vxrt::Columns(line, first, last); };
    if (int c = cmp(cols(a, 1, 5), cols(b, 1, 5))) return c;
    if (int c = cmp(cols(a, 20, 24), cols(b, 20, 24))) return c;
    const char leadA = vxrt::ColumnChar(a, 15), leadB = vxrt::ColumnChar(b, 15);
    // Only a 'Y' on one side decides here. 'N' against 'Z' falls through to the weight group,
    // because the next test needs equal lead flags.
    if (leadA != leadB && (leadA == 'Y' || leadB == 'Y')) return leadA == 'Y' ? -1 : 1;
    const bool plainA = cols(a, 15, 17) == "N N", plainB = cols(b, 15, 17) == "N N";
    if (leadA == leadB && plainA != plainB) return plainA ? -1 : 1;
    return cmp(cols(a, 9, 13), cols(b, 9, 13));
}

// Order matters: build and sort the lines, settle the leads, map old groups to line positions,
// renumber table and weight records, sort both again, and only then number the sections.
void AssignAepnopsListNumbers(TVxPresortContext& ctx) {
    TVxPostalSortOptionsList& options = *ctx.OptionsList;
    TVxSortFlags& f = *options.CurrentSortFlags();
    TVxPostalSortTable& sortTable = *ctx.SortTable;
    TVxRecordList& table = sortTable.Records;
    // Cleared before the early return, so an earlier run's value does not survive.
    f.AepnopsSections = false;
    const std::vector<TVxWeightRecord*> weights = options.WeightRecords();
    bool work = false;
    for (TVxWeightRecord* w : weights) {
        w->EntryRecordNumber = LookupListValue3(table, w->WeightGroup);
        const TVxEPOSWeights* e = w->EntryRecordNumber != 0 ? options.FindApoeRecord(w->EntryRecordNumber) : nullptr;
        w->ListLeadFlag = !e || e->CreatePostageForm;
        if (!w->ListLeadFlag) work = true;
    }
    // When every group has its own postage form, lists and weight records keep their numbers.
    if (!work) return;

    std::vector<std::string> lines;
    for (const TVxWeightRecord* w : weights) lines.push_back(BuildAepnopsLine(ctx, *w));
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return CompareAepnopsLines(a, b) < 0; });
    // The first line of each entry office and insert leads its run.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool lead = i == 0 || vxrt::Columns(lines[i], 1, 5) != vxrt::Columns(lines[i - 1], 1, 5) ||
                          vxrt::Columns(lines[i], 20, 24) != vxrt::Columns(lines[i - 1], 20, 24);
        // 'Y' sorts first within an entry ZIP and insert, so a run that starts with 'N' holds no
        // 'Y' and needs one made.
        if (!lead || lines[i][14] == 'Y' || lines[i][14] == 'Z') continue;
        lines[i][14] = 'Y';
        // The line still carries the old group number, which finds the weight record only because
        // WeightGroup is not renumbered until later.
        if (const TVxWeightRecord* w = options.FindWeightRecord(vxrt::StrToIntSafe(vxrt::Columns(lines[i], 9, 13))))
            if (w->EntryRecordNumber != 0)
                if (TVxEPOSWeights* e = options.FindApoeRecord(w->EntryRecordNumber)) e->CreatePostageForm = true;
    }
    // Position (1-based) of each old group's line.
    std::vector<std::int32_t> position;
    // If the sorted lines hold groups 3, 1, 2, then position[3] is 1, position[1] is 2 and
    // position[2] is 3. Zero marks a group without a line, whose number newNumber leaves alone.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::int32_t group = vxrt::StrToIntSafe(vxrt::Columns(lines[i], 9, 13));
        if (group >= static_cast<std::int32_t>(position.size())) position.resize(group + 1, 0);
        if (group >= 0) position[group] = static_cast<std::int32_t>(i + 1);
    }
    auto newNumber = [&](std::int32_t old) {
        return old >= 0 && old < static_cast<std::int32_t>(position.size()) && position[old] ? position[old] : old;
    };
    for (auto& r : table) {
        // The end marker keeps its own list number, since the later sort goes by it.
        if (IsEndMarker(*r)) r->AepnopsListNumber = 999999;
        else r->ListNumber = newNumber(r->ListNumber);
    }
    for (TVxWeightRecord* w : weights) {
        // Maps an old number to a new one, so it may run just once per record; a second pass would
        // map the new number again.
        const std::int32_t at = newNumber(w->WeightGroup);
        if (at < 1 || at > static_cast<std::int32_t>(lines.size())) continue;
        const std::string& line = lines[at - 1];
        w->WeightGroup = at;
        // Read from the finished lines, so leads granted above are included. Index 14 is column
        // 15, and 16 is column 17.
        w->ListLeadFlag = w->SecondListLeadFlag = line[14] == 'Y';
        w->DropShipmentFlag = line[16] == 'Y';
    }
    options.SortWeightRecords();
    // The loop below compares neighbours, so the renumbered lists must be contiguous again. This
    // order leaves SortKey untouched.
    SortTable(ctx, CompareListRecord);

    std::int32_t counter = 1;
    for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
        Rec& r = *table[i];
        if (i > 0 && r.ListNumber != table[i - 1]->ListNumber && r.ListNumber >= 1 &&
            r.ListNumber <= static_cast<std::int32_t>(lines.size())) {
            // A list with flags "N Y" shares the number of the list before it; any other list
            // starts a new one. Lists flagged "Y N", "N Y", "N N", "Y Y" get 1, 1, 2, 3.
            // ListNumber - 1 finds the line because the new numbers are line positions.
            if (vxrt::Columns(lines[r.ListNumber - 1], 15, 17) != "N Y") {
                ++counter;
            } else {
                f.AepnopsSections = true;
                const TVxEPOSWeights* e = r.EntryRecordNumber > 0 ? options.FindApoeRecord(r.EntryRecordNumber) : nullptr;
                if (e && e->MailEntryTypeId == 1 && r.ListNumber < 10000) sortTable.ListFlags[r.ListNumber - 1] = 1;
            }
        }
        r.AepnopsListNumber = counter;
    }
}
