// The statement dispatcher: the lists of the restored table one after the
// other, the totals and the writer of the mailing's class for each.
#include "statements/VxPostageStatements.h"

#include <algorithm>
#include <cstdlib>

#include "platform/os/Paths.h"

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/outputs/VxStatsLineWriter.h"
#include "statements/VxStatementDocument.h"
#include "statements/VxStatementEditions.h"
#include "statements/VxStatementRecords.h"

using namespace statement;

// Keeps pointers to the engine and the text, not copies, so both must outlive the steps driven
// afterwards. It has to run before any other step, because Flags, PriceVersion and the section
// lookups go through ctx_ without testing it.
void TVxPostageStatements::Begin(TVxPostalSort& engine, std::vector<std::string>& text) {
    engine_ = &engine;
    ctx_ = &engine.Context();
    text_ = &text;
    const TVxPostalSortOptionsList& options = *ctx_->OptionsList;
    // The records are copied by value. A record type the options don't hold leaves its member as
    // it was, including what an earlier Begin put there.
    if (auto* r = options.CurrentAs<TVxUSPS3541Data>(otUsps3541)) Statement3541 = *r;
    if (auto* r = options.CurrentAs<TVxUSPS3600Data>(otUsps3600)) Statement3600 = *r;
    if (auto* r = options.CurrentAs<TVxUSPS3602Data>(otUsps3602)) Statement3602 = *r;
    // The folder is settled once: a value set by the caller or found by an earlier Begin stays, so
    // a later change of the variable has no effect on this object. A variable set to empty text
    // counts as not set.
    if (RateFileFolder.empty()) {
        // VX_RATE_FILE_FOLDER points a run at other rate files (the test fixtures' ones).
        const char* folder = std::getenv("VX_RATE_FILE_FOLDER");
        RateFileFolder = folder && *folder ? folder : vxos::ProgramDir() + "/forms";
    }
    weightList_ = 0;
}

void TVxPostageStatements::BuildPostageStatements(TVxPostalSort& engine, std::vector<std::string>& text) {
    Begin(engine, text);
    const std::uint8_t mailClass = ctx_->SortRules->MailClass;
    // Begin has already copied the PS 3541 record, so the result goes into both the copy that is
    // printed and the stored record. A record with CopyCountLimitGiven keeps its own value.
    if (mailClass == 1) {
        if (auto* stored = ctx_->OptionsList->CurrentAs<TVxUSPS3541Data>(otUsps3541); stored && !stored->CopyCountLimitGiven)
            Statement3541.CopyCountLimitMet = stored->CopyCountLimitMet = CheckCopyCountLimit(*ctx_);
    }
    const auto& table = ctx_->SortTable->Records;
    // The table ends at its last element or at the first end marker, whichever comes first, so a
    // marker at index 0 also means an empty mailing.
    if (table.empty() || IsEndMarker(*table[0])) {
        WriteTooFewAddresses();
        return;
    }
    std::int32_t position = 0;
    while (static_cast<std::size_t>(position) < table.size() && !IsEndMarker(*table[position])) {
        ClearListTables();
        // The totals may move `position`, so the writers get the index of the list's first record
        // from this copy.
        const std::int32_t first = position;
        const Rec& head = *table[first];
        const std::int32_t listKey = ListKey(head);
        const std::int32_t listNumber = head.ListNumber;
        // WeightRecord looks up by this number, so it must be set before the totals and the
        // writers of the list run.
        weightList_ = listNumber;
        if (mailClass == 0) {
            GatherFirstClassTotals(listKey, position);
            Write3600Statement(listKey, listNumber, first);
        } else if (mailClass == 1) {
            WritePeriodicals(listKey, listNumber, position);
        } else if (mailClass == 2) {
            WriteMarketing(listKey, listNumber, position);
        }
        WriteApoeSubLists(first);
        Write8125Forms(listKey, listNumber, first);
        // The next list starts after every record of this list key, whatever
        // the totals consumed.
        std::int32_t next = first;
        while (static_cast<std::size_t>(next) < table.size() && !IsEndMarker(*table[next]) &&
               ListKey(*table[next]) == listKey)
            ++next;
        // The totals can leave `position` where it was, as for foreign Marketing Mail. With a list
        // in records 10 to 14 and `position` still 10, `next` is 15 and the walk goes on there.
        // The bound `first + 1` makes every round advance.
        position = std::max({position, next, first + 1});
    }
}

void TVxPostageStatements::WritePeriodicals(std::int32_t listKey, std::int32_t listNumber, std::int32_t& position) {
    // The same price version test picks both the totals and the writer, because the July 2026
    // writer expects the quantities that its own totals method gathered.
    const bool jul2026 = PriceVersion() >= 37;
    const std::int32_t first = position;
    const Rec& head = *ctx_->SortTable->Records[first];
    const bool aepnops = AepnopsLists(Flags());
    // With the AEPNOPS flag the sums cover the whole combined list, so the key and the `aepnops`
    // argument must change together.
    const std::int32_t totalsKey = aepnops ? CombinedListNumber(head) : listKey;
    if (jul2026) SumPeriodicalTotalsJul2026(totalsKey, position, aepnops);
    else SumPeriodicalTotals(totalsKey, position, aepnops);
    auto write = [&](std::int32_t sectionKey) {
        if (jul2026) Write3541StatementJul2026(sectionKey, listNumber, first);
        else Write3541Statement(sectionKey, listNumber, first);
    };
    // The two flags are independent: with both set, two documents are written from the same
    // totals, one per section key. The list's own key is used only when neither is set.
    if (aepnops) write(CombinedListNumber(head));
    if (CombinedGroups(Flags())) write(CombinedGroupNumber(head));
    if (!aepnops && !CombinedGroups(Flags())) write(listKey);
}

// A list's PS 3602; foreign addresses get none.
void TVxPostageStatements::WriteMarketing(std::int32_t listKey, std::int32_t listNumber, std::int32_t& position) {
    const auto& table = ctx_->SortTable->Records;
    const std::int32_t first = position;
    const Rec& head = *table[static_cast<std::size_t>(first)];
    // Foreign addresses get no statement.
    if (ZipKey(head) > std::string_view("ZZZZA")) return;
    WriteMarketingStatement(listKey, CombinedListNumber(head) != 0, listKey, listNumber, true, first, position);
}

// The groups of a combined list, one list number after another: a group whose
// entry office record asks for it gets its own Marketing Mail statement (with
// ApoeStatements) and PS 8125 document.
void TVxPostageStatements::WriteApoeSubLists(std::int32_t first) {
    const auto& table = ctx_->SortTable->Records;
    const std::int32_t combined = CombinedListNumber(*table[static_cast<std::size_t>(first)]);
    // A combined number of 0 means the list belongs to no combined list, so there are no groups to
    // look at.
    if (combined == 0) return;
    // Groups are runs of neighbouring records with one list number. List numbers 4, 4, 7 give a
    // group of two and a group of one; a 4 after the 7 would start a group of its own.
    for (std::size_t group = static_cast<std::size_t>(first);
         group < table.size() && !IsEndMarker(*table[group]) && CombinedListNumber(*table[group]) == combined;) {
        const std::int32_t groupList = table[group]->ListNumber;
        std::size_t next = group;
        while (next < table.size() && !IsEndMarker(*table[next]) && CombinedListNumber(*table[next]) == combined &&
               table[next]->ListNumber == groupList)
            ++next;
        const Rec& lead = *table[group];
        // Only the first record of a group decides its entry office. Number 0 stands for the post
        // office of entry, which has no record to find.
        const TVxEPOSWeights* apoe = ApoeNumber(lead) != 0 ? FindApoeRecord(ApoeNumber(lead)) : nullptr;
        if (apoe && apoe->CreateDropShipmentForm) {
            // A scratch index: the call below takes it by value as the first record and by
            // reference as the moving position, so the writer still gets the group's start after
            // the totals have moved it. The outer walk relies on `next` alone.
            std::int32_t subPosition = static_cast<std::int32_t>(group);
            if (ctx_->SortRules->MailClass == 2 && ApoeStatements(Flags())) {
                // This discards the sums of the whole list, so the list's own statement has to be
                // written before the groups are.
                ClearListTables();
                // The totals are gathered by the group's own list number, while the section is
                // that of the combined list.
                WriteMarketingStatement(groupList, false, combined, groupList, false, subPosition, subPosition);
            }
            Write8125SubListForm(groupList, static_cast<std::int32_t>(group));
        }
        group = next;
    }
}

// The totals of the price version, then the writer of the record's kind.
void TVxPostageStatements::WriteMarketingStatement(std::int32_t totalsKey, bool byCombinedList, std::int32_t sectionKey,
                                                   std::int32_t listNumber, bool isListStatement,
                                                   std::int32_t firstRecordIndex, std::int32_t& position) {
    // The totals run before the kind is looked at, so they take effect even when no document
    // follows.
    const bool jul2026 = PriceVersion() >= 37;
    if (jul2026) SumMarketingTotalsJul2026(totalsKey, position, byCombinedList);
    else SumMarketingTotals(totalsKey, position, byCombinedList);
    const std::string_view kind = KindLetter(Statement3602);
    // Comparing with one-letter texts also rules out an empty kind, which front() below could not
    // take.
    if (kind != "R" && kind != "N") return;
    Write3602Statement(kind.front(), jul2026, sectionKey, listNumber, isListStatement, firstRecordIndex);
}

// Zeroes only the two tables indexed by form line; the other per-list members are not touched
// here.
void TVxPostageStatements::ClearListTables() {
    StatementCounts.fill(0);
    StatementWeights.fill(Currency());
}

// An empty sort table, whatever the class: the short document of a list
// without enough addresses.
void TVxPostageStatements::WriteTooFewAddresses() {
    TVxStatementDocument document;
    document.Quoted("p1lstno", "L xxxxx");
    document.Quoted("p1mlrprmt", "List: 999999~~~~does not have enough addresses~~~~to meet Marketing Mail requirements.");
    // Price version 35 gives the tag "3602R - 202507". Outside 34 to 37 the tag is empty and
    // AppendTo leaves its line out.
    document.AppendTo(*text_, EditionTag("3602R", PriceVersion(), 34, 37));
}

std::string TVxPostageStatements::GetSampleMode() const {
    const std::string_view mode = SampleModeText(Flags());
    return mode == "S" ? "S" : mode == "L" ? "L" : "N";
}

const TVxSortFlags& TVxPostageStatements::Flags() const {
    // One shared set of default flags stands in when the mailing has none, so callers can read
    // fields without a null test.
    static const TVxSortFlags none;
    const TVxSortFlags* flags = ctx_->OptionsList->CurrentSortFlags();
    return flags ? *flags : none;
}

// Depends on the list number that BuildPostageStatements last stored. After Begin alone that
// number is 0.
const TVxWeightRecord* TVxPostageStatements::WeightRecord() const {
    return ctx_->OptionsList->FindWeightRecord(weightList_);
}

// The key is an index into the section list. Callers must expect null, which is the answer for a
// negative key or one past the end.
const TVxPostalSectionRecord* TVxPostageStatements::Section(std::int32_t key) const {
    const auto& items = ctx_->SectionList->Items;
    if (key < 0 || static_cast<std::size_t>(key) >= items.size()) return nullptr;
    return items[static_cast<std::size_t>(key)].get();
}

// The entry office records lie in one run from the first one.
const TVxEPOSWeights* TVxPostageStatements::FindApoeRecord(std::int32_t entryNumber) const {
    const TVxPostalSortOptionsList& options = *ctx_->OptionsList;
    std::size_t i = 0;
    while (i < options.Count() && options.At(i).RecordType != otApoeRecord) ++i;
    // The search ends at the first record of another type, so an entry office record placed after
    // such a gap is not found. The type test is also what makes the cast below valid.
    for (; i < options.Count() && options.At(i).RecordType == otApoeRecord; ++i) {
        const auto& record = static_cast<const TVxEPOSWeights&>(options.At(i));
        if (record.EntryNumber == entryNumber) return &record;
    }
    return nullptr;
}

std::uint8_t TVxPostageStatements::PriceVersion() const { return ctx_->SortRules->PriceVersion; }

// The list's additional entry office when it stands (not excluded, a
// five-digit ZIP Code), else the mailing's; `permit` is the entry office's
// permit number, empty for the mailing's.
void TVxPostageStatements::EntryOfficeOf(std::int32_t firstRecordIndex, std::string& office, std::string& permit) const {
    const Rec& first = *ctx_->SortTable->Records[static_cast<std::size_t>(firstRecordIndex)];
    const TVxEPOSWeights* apoe = ApoeNumber(first) != 0 ? FindApoeRecord(ApoeNumber(first)) : nullptr;
    // Cleared first, so that a string the caller reuses doesn't carry a permit number into the
    // mailing's own entry office.
    permit.clear();
    // A ZIP "12345" with plus-four "6789" gives "12345 - 6789", and without a plus-four just
    // "12345". A trimmed ZIP of any other length falls through to the mailing's entry office.
    if (apoe && !apoe->UseDefaultPoe && Trimmed(apoe->PoeZip).size() == 5) {
        office = Trimmed(apoe->PoeZip);
        if (!Trimmed(apoe->PoePlus4).empty()) office += " - " + apoe->PoePlus4;
        permit = Trimmed(apoe->Permit);
        return;
    }
    const TVxSortFlags& flags = Flags();
    office = Trimmed(flags.EntryZip.View());
    if (!Trimmed(flags.EntryPlus4.View()).empty()) office += " - " + flags.EntryPlus4.Str();
}
