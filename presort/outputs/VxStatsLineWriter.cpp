// The statistics line writer: its states and the copy-count test.
#include "presort/outputs/VxStatsLineWriter.h"

#include "presort/containers/VxPrintOrder.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/outputs/VxSortingFlagsLine.h"
#include "presort/outputs/VxStatsOptionLines.h"

namespace {

// States of the writer: the options type of the line it writes next.
enum : std::uint8_t {
    // For the repeated sections the number doubles as the record type: OptionLine switches on it
    // and the section loop compares it with RecordType, so a value changed here must still equal
    // the type stored in the records.
    stVersion = 17,
    stSortingFlags = 0,
    st3600 = 23,
    st3541 = 8,
    st3602 = 9,
    stWeights = 14,
    stApoe = 21,
    stAdditionalPo = 1,
    stScfZips = 12,
    stInsertNames = 11,
    stB001 = 16,
    stSortTable = 15,
};

// The counters of the common data, by meaning.
enum Counter { NextWeightIndex, NextApoeIndex, NextAdditionalPoIndex, NextScfZipsIndex, NextInsertNameIndex,
               NextB001Index, NextSortRecordIndex };

// One run of option records: the state while its lines are handed out, the state that follows it,
// and the counter that holds the position of its next record.
struct Section {
    std::uint8_t State, Next;
    Counter Index;
};
// The chain of Next fixes the line order after the statement: 14, 21, 1, 12, 11, 16, then 15 for
// the sort table. GetStatsFileLine finds a row by its State, so the order of the rows themselves
// does not matter.
const Section Sections[] = {
    {stWeights, stApoe, NextWeightIndex},        {stApoe, stAdditionalPo, NextApoeIndex},
    {stAdditionalPo, stScfZips, NextAdditionalPoIndex}, {stScfZips, stInsertNames, NextScfZipsIndex},
    {stInsertNames, stB001, NextInsertNameIndex}, {stB001, stSortTable, NextB001Index},
};

// Makes the record current for its type, then formats it. The casts are unchecked: the caller must
// pass a position whose record has exactly this type, and the default branch takes whatever is
// left as a B001 record.
std::string OptionLine(TVxPostalSortOptionsList& options, std::uint8_t type, std::size_t position) {
    TVxOptionRecord& record = options.At(position);
    options.SetCurrent(type, &record);
    switch (type) {
        case otWeightRecord: return FormatWeightLine(static_cast<const TVxWeightRecord&>(record));
        case otApoeRecord: return FormatApoeLine(static_cast<const TVxEPOSWeights&>(record));
        case otAdditionalPOs:
            return FormatKeyLine('1', static_cast<const TVxAdditionalPOs&>(record).Zip.View(), record.ListNumber);
        case otScfException:
            return FormatKeyLine('<', static_cast<const TVxSCFException&>(record).Zip.View(), record.ListNumber);
        case otInsertName: return FormatInsertNameLine(static_cast<const TVxInsertName&>(record));
        default: return FormatKeyLine('F', static_cast<const TVxB001Exceptions&>(record).Zip.View(), record.ListNumber);
    }
}

// The statement information line of the mail class.
std::string StatementLine(TVxPresortContext& ctx, std::uint8_t state) {
    TVxPostalSortOptionsList& options = *ctx.OptionsList;
    if (state == st3541) {
        auto* statement = options.CurrentAs<TVxUSPS3541Data>(otUsps3541);
        if (!statement) throw EVxException("The sort holds no 3541 statement information");
        // The answer is worked out only when none was given with the statement, and is stored in
        // the record itself, so it outlasts the line.
        if (!statement->CopyCountLimitGiven) statement->CopyCountLimitMet = CheckCopyCountLimit(ctx);
        return Format3541Line(*statement);
    }
    const std::uint8_t type = state == st3600 ? otUsps3600 : otUsps3602;
    const auto* statement = options.CurrentAs<TVxUSPS3602Data>(type);
    if (!statement) throw EVxException("The sort holds no statement information of its mail class");
    return Format3602Line(*statement, state == st3600 ? 'G' : '9');
}

bool CarriesFlatsStatement(const TVxPresortContext& ctx) {
    return ctx.SortRules->MailClass == 0 && ctx.SortRules->Shape == 0 &&
           ctx.OptionsList->CurrentAs<TVxUSPS3602Data>(otUsps3602) != nullptr;
}

}  // namespace

// The text of code 22 is entry 4 of EngineVersions and that of code 37 entry 19; the range test
// keeps the subtraction inside those entries.
std::string StatsVersionLine(const TVxPostalSort& engine, std::uint8_t priceVersion) {
    // Every version the reader checks gets its text, not only the latest six.
    if (priceVersion >= 22 && priceVersion <= 37)
        return "@ Version: " + engine.EngineVersions[priceVersion - 18] + "  Display Version: " + engine.EngineVersion;
    return "@ Version: " + engine.LegacyVersionText;
}

std::int32_t FirstOptionPosition(const TVxPresortContext& ctx, std::uint8_t type) {
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    for (std::size_t i = 0; i < options.Count(); ++i)
        if (options.At(i).RecordType == type) return static_cast<std::int32_t>(i);
    return -1;
}

bool CheckCopyCountLimit(const TVxPresortContext& ctx) {
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    if (options.Count() > 2 && options.At(2).RecordType == otUsps3541) {
        const auto* statement = options.CurrentAs<TVxUSPS3541Data>(otUsps3541);
        return statement && statement->CopyCountLimitMet;
    }
    std::int64_t inCounty = 0, outsideCounty = 0;
    // Firm copies count beside the pieces, summed in 64 bits so that large counts do not overflow.
    // With 1 in-county copy, 4,999 outside copies pass and 5,000 fail; with no in-county copy the
    // test fails whatever the rest.
    for (const auto& r : ctx.SortTable->Records) {
        inCounty += static_cast<std::int64_t>(r->Pieces) + r->FirmCopies;
        outsideCounty += static_cast<std::int64_t>(r->OutCountyPieces) + r->OutCountyFirmCopies;
    }
    return inCounty >= 1 && outsideCounty < 5000;
}

// Each call returns one line and leaves the state for the next call in the common data. The
// options list and the table must not change during a pass, because the counters are plain
// positions in them.
const char* TVxPostalSort::GetStatsFileLine() {
    TVxPresortContext& ctx = *ctx_;
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    TVxPostalSortOptionsList& options = *ctx.OptionsList;
    TVxPostalSortRules& rules = *ctx.SortRules;
    auto& next = common.StatsFileCounters;
    std::uint8_t& state = common.StatsFileState;
    try {
        switch (state) {
            case stVersion:
                state = stSortingFlags;
                return Output(StatsVersionLine(*this, rules.PriceVersion));
            case stSortingFlags: {
                // The table is sorted once, before any record line goes out, with ReportSortOrder
                // set for this sort. Sorting again midway could make the running index skip or
                // repeat records.
                rules.ReportSortOrder = true;
                SortByPrintOrder(ctx);
                rules.ReportSortOrder = false;
                next[NextWeightIndex] = FirstOptionPosition(ctx, otWeightRecord);
                next[NextApoeIndex] = FirstOptionPosition(ctx, otApoeRecord);
                next[NextAdditionalPoIndex] = FirstOptionPosition(ctx, otAdditionalPOs);
                next[NextScfZipsIndex] = FirstOptionPosition(ctx, otScfException);
                next[NextInsertNameIndex] = FirstOptionPosition(ctx, otInsertName);
                next[NextB001Index] = FirstOptionPosition(ctx, otB001Exception);
                next[NextSortRecordIndex] = 0;
                const TVxSortFlags* flags = options.CurrentSortFlags();
                if (!flags) throw EVxException("The sort holds no sorting flags");
                const std::string line = FormatSortingFlagsLine(*flags, rules.IncludeEntryOfficeRecords);
                state = rules.MailClass == 0 ? st3600 : rules.MailClass == 1 ? st3541 : st3602;
                return Output(line);
            }
            case st3600:
            case st3541:
            case st3602: {
                // The line is built before the state moves on, since StatementLine picks its
                // statement from the state.
                const std::string line = StatementLine(ctx, state);
                // First-Class flats carry their 3602 information too: the
                // flats label run of a restored sort reads its mailing date.
                state = state == st3600 && CarriesFlatsStatement(ctx) ? st3602 : stWeights;
                return Output(line);
            }
            case stSortTable: {
                auto& table = ctx.SortTable->Records;
                const std::size_t index = static_cast<std::size_t>(next[NextSortRecordIndex]);
                // Past the last record the state goes back to the version line, so the call after
                // "[Done]" begins a new pass.
                if (index >= table.size()) {
                    state = stVersion;
                    return Output("[Done]");
                }
                ++next[NextSortRecordIndex];
                return Output(ctx.SortTable->FormatRecordLine(*table[index]));
            }
            default: break;
        }
        for (const Section& section : Sections) {
            if (section.State != state) continue;
            std::int32_t& position = next[section.Index];
            // An absent section still gives one line, "Nothing", and passes on to the next; weight
            // records are required, so their absence raises instead.
            if (position < 0) {
                if (state == stWeights) throw EVxException("The sort holds no weight record");
                state = section.Next;
                return Output("Nothing");
            }
            const std::string line = OptionLine(options, state, static_cast<std::size_t>(position));
            ++position;
            // A section ends with the list or at the first record of another type, so records of
            // one type must stand side by side. With weight records at positions 2 and 3 and an
            // entry office at 4, the line of position 3 is followed by state 21.
            if (static_cast<std::size_t>(position) >= options.Count() || options.At(position).RecordType != state)
                state = section.Next;
            return Output(line);
        }
        return Output("[Done]");
    } catch (...) {
        // A pass broken off by an error starts afresh at the next call.
        state = stVersion;
        throw;
    }
}
