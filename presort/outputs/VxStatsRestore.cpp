// The statistics line reader.
#include "presort/outputs/VxStatsRestore.h"

#include <memory>

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/containers/VxClosingSteps.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/outputs/VxSortingFlagsLine.h"
#include "presort/outputs/VxSortTableLineReader.h"
#include "presort/outputs/VxStatsLineWriter.h"
#include "presort/outputs/VxStatsOptionLines.h"

namespace {

// One price change: mailings after the date are priced with at least this code.
struct PriceStep {
    int Year, Month, Day;  // a mailing strictly after this date
    std::uint8_t Code;
};
const PriceStep PriceSteps[] = {
    {2017, 1, 21, 22}, {2018, 1, 20, 23}, {2019, 1, 26, 24}, {2020, 1, 25, 25}, {2021, 1, 23, 26},
    {2021, 8, 28, 27}, {2022, 1, 15, 28}, {2022, 7, 9, 29},  {2023, 1, 21, 30}, {2023, 7, 8, 31},
    {2024, 1, 20, 32}, {2024, 7, 13, 33}, {2025, 1, 18, 34}, {2025, 7, 12, 35}, {2026, 1, 17, 36},
    {2026, 7, 11, 37},
};

// The mailing date of the restored statement information.
TDateTime MailingDate(const TVxPostalSortOptionsList& options, std::uint8_t mailClass) {
    // A result of 0 stands for no statement; it lies before all the dates of PriceSteps, so the
    // price version then stays as it is.
    if (mailClass == 1) {
        const auto* s = options.CurrentAs<TVxUSPS3541Data>(otUsps3541);
        return s ? vxrt::StrToDateLenient(s->MailingDate.View()) : 0;
    }
    const auto* s = options.CurrentAs<TVxUSPS3602Data>(mailClass == 0 ? otUsps3600 : otUsps3602);
    return s ? vxrt::StrToDateLenient(s->MailingDate.View()) : 0;
}

// Sets the record type at once: ReadStatsKeyLine fills in no type, and LoadStatsLine files a
// record by it.
template <class T>
std::unique_ptr<T> NewRecord(std::uint8_t type) {
    auto record = std::make_unique<T>();
    record->RecordType = type;
    return record;
}

// An options line ("G", "8", "9", "E", "1", "<", ";", "F", ">") as its record;
// null for a line of no options type.
std::unique_ptr<TVxOptionRecord> ReadOptionLine(std::string_view line) {
    // The line must not be empty; LoadStatsLine returns early on an empty one. When a reader
    // raises, the half-filled record goes with its unique_ptr and is never filed.
    const char type = line[0];
    switch (type) {
        case 'G': {
            auto r = NewRecord<TVxUSPS3600Data>(otUsps3600);
            ReadStats3602Line(line, *r, 'G');
            return r;
        }
        case '9': {
            auto r = NewRecord<TVxUSPS3602Data>(otUsps3602);
            ReadStats3602Line(line, *r, '9');
            return r;
        }
        case '8': {
            auto r = NewRecord<TVxUSPS3541Data>(otUsps3541);
            ReadStats3541Line(line, *r);
            return r;
        }
        case 'E': {
            auto r = NewRecord<TVxEPOSWeights>(otApoeRecord);
            ReadStatsApoeLine(line, *r);
            return r;
        }
        case '>': {
            auto r = NewRecord<TVxWeightRecord>(otWeightRecord);
            ReadStatsWeightLine(line, *r);
            return r;
        }
        case ';': {
            auto r = NewRecord<TVxInsertName>(otInsertName);
            ReadStatsInsertNameLine(line, *r);
            return r;
        }
        case '1': case '<': case 'F': {
            std::string key;
            std::int32_t list = 0;
            ReadStatsKeyLine(line, type, key, list);
            std::unique_ptr<TVxOptionRecord> r;
            if (type == '1') {
                auto po = NewRecord<TVxAdditionalPOs>(otAdditionalPOs);
                po->Zip = key;
                r = std::move(po);
            } else if (type == '<') {
                auto scf = NewRecord<TVxSCFException>(otScfException);
                scf->Zip = key;
                r = std::move(scf);
            } else {
                auto b001 = NewRecord<TVxB001Exceptions>(otB001Exception);
                b001->Zip = key;
                r = std::move(b001);
            }
            r->ListNumber = list;
            return r;
        }
        // "Nothing", the line of an empty section, ends up here and is passed over.
        default: return nullptr;
    }
}

}  // namespace

// Raises the code to that of the last step the mailing day has passed and otherwise keeps it, even
// when it is already higher. Code 30 mailed on 9 July 2023 becomes 31; mailed on 8 July it stays
// 30. There is one way down: code 24 mailed on 26 January 2019 gives 23.
std::uint8_t RestoredPriceVersion(std::uint8_t code, TDateTime mailingDate) {
    // The time of day is cut off, so that a mailing at noon on a step's own date does not count as
    // after it.
    const TDateTime day = DateOf(mailingDate);
    for (const PriceStep& step : PriceSteps) {
        const TDateTime threshold = EncodeDate(step.Year, step.Month, step.Day);
        if (day > threshold && code < step.Code) code = step.Code;
        // A mailing of the very day the 2019 prices took effect still mails at the earlier ones.
        if (step.Code == 23 && day == EncodeDate(2019, 1, 26) && code == 24) code = 23;
    }
    return code;
}

// Takes one line per call, in the order GetStatsFileLine hands them out: the version line decides
// whether the rest counts, the "0" line must be the first options line with the statement of the
// mail class next, and "[Done]" starts the checks and closing work of FinishRestore. Until then
// records are merely collected.
void TVxPostalSort::LoadStatsLine(const char* text) {
    const std::string_view line = text ? text : "";
    if (line.empty()) return;
    TVxPresortContext& ctx = *ctx_;
    TVxPostalSortRules& rules = *ctx.SortRules;
    TVxPostalSortOptionsList& options = *ctx.OptionsList;
    switch (line[0]) {
        case '[':
            if (line == "[Done]") FinishRestore();
            return;
        case '@':
            // The line must carry the engine's own text for its current price version: at 30 that
            // is EngineVersions[12]. Without it StatsIncompatible is set, and from then on all
            // lines but those starting with "@" or "[" are skipped.
            rules.PriceVersion = PriceVersion;
            if (PriceVersion >= 22 && PriceVersion <= 37 &&
                line.find(EngineVersions[PriceVersion - 18]) == std::string_view::npos)
                StatsIncompatible = 1;
            RulesVersion = rules.RulesVersion = 4;
            return;
        default: break;
    }
    if (StatsIncompatible) return;
    if (line[0] == '0') {
        // The flags are read into a record of their own, so a line that raises leaves the rules
        // and the options list untouched.
        auto flags = std::make_unique<TVxSortFlags>();
        bool includeEntryOffices = false;
        ReadStatsSortingFlagsLine(line, *flags, includeEntryOffices);
        // The three marks are tested one by one: with none set the mail class stays as it was,
        // with several the last one wins. The shape likewise changes only for the letters F, L and
        // P.
        if (flags->IsFirstClass) rules.MailClass = 0, ctx.PSCommon->ReportFamily = 2;
        if (flags->IsPeriodicals) rules.MailClass = 1, ctx.PSCommon->ReportFamily = 0;
        if (flags->IsMarketing) rules.MailClass = 2, ctx.PSCommon->ReportFamily = 1;
        if (flags->ShapeCode == 'F') rules.Shape = 0;
        if (flags->ShapeCode == 'L') rules.Shape = 1;
        if (flags->ShapeCode == 'P') rules.Shape = 2;
        rules.ElotToWalkSequence = flags->ElotToWalkSequence;
        rules.IncludeEntryOfficeRecords = includeEntryOffices;
        rules.LabelGroupsFromSort = rules.BarcodesFromSort = false;
        rules.SequenceSplitFromSort = rules.CountySplitFromSort = false;
        // The pointer is taken first, because the move into Append empties flags.
        options.SetCurrent(otSortingFlags, flags.get());
        options.Append(std::move(flags));
        return;
    }
    if (line[0] == '?') {
        auto record = std::make_unique<TVxPostalSortTableRec>();
        // Record lines are read with the current sorting flags, so the "0" line has to be loaded
        // before them.
        LoadRecordLine(line, options.CurrentSortFlags(), *record);
        ctx.SortTable->Records.push_back(std::move(record));
        rules.ReloadedFromStats = true;
        return;
    }
    if (std::unique_ptr<TVxOptionRecord> record = ReadOptionLine(line)) {
        const std::uint8_t type = record->RecordType;
        options.FillRecord(type, std::move(record));
    }
}

// Checks the collected lines, points each options type at its first record, then settles the price
// version, list sections, entry offices and labels. The current records must be set before
// MailingDate and CurrentSortFlags are asked for them.
void TVxPostalSort::FinishRestore() {
    TVxPresortContext& ctx = *ctx_;
    TVxPostalSortRules& rules = *ctx.SortRules;
    TVxPostalSortOptionsList& options = *ctx.OptionsList;
    auto& table = ctx.SortTable->Records;
    rules.LabelGroupsFromSort = rules.BarcodesFromSort = false;
    rules.SequenceSplitFromSort = rules.CountySplitFromSort = false;
    rules.PalletPass = rules.PreSorted = false;
    rules.PriceVersion = PriceVersion;
    rules.RulesVersion = RulesVersion;
    // Lines of another engine version restore nothing; the statement reports it.
    if (StatsIncompatible) return;

    if (options.Count() < 2 || options.At(0).RecordType != otSortingFlags)
        throw EVxException("The statistics lines begin with no sorting-flags line");
    static const std::uint8_t statementType[] = {otUsps3600, otUsps3541, otUsps3602};
    const std::uint8_t classStatement = statementType[std::min<int>(rules.MailClass, 2)];
    if (options.At(1).RecordType != classStatement)
        throw EVxException("The statistics lines hold no statement information of their mail class");
    options.SetCurrent(otSortingFlags, &options.At(0));
    // The class's statement line comes second; another statement line (the
    // 3602 information of First-Class flats) follows it.
    for (std::uint8_t type : statementType) {
        const std::int32_t first = FirstOptionPosition(ctx, type);
        options.SetCurrent(type, first >= 0 ? &options.At(static_cast<std::size_t>(first)) : nullptr);
    }
    options.SetCurrent(classStatement, &options.At(1));
    for (std::uint8_t type : {otWeightRecord, otApoeRecord, otScfException, otAdditionalPOs, otInsertName,
                              otB001Exception}) {
        const std::int32_t first = FirstOptionPosition(ctx, type);
        options.SetCurrent(type, first >= 0 ? &options.At(static_cast<std::size_t>(first)) : nullptr);
    }
    if (!options.Current(otWeightRecord)) throw EVxException("The statistics lines hold no weight record");
    const bool hadAdditionalPo = options.Current(otAdditionalPOs) != nullptr;
    if (table.empty() || !IsEndMarker(*table.back()))
        throw EVxException("The statistics lines end with no end record of the sort table");

    const TDateTime mailed = MailingDate(options, rules.MailClass);
    rules.PriceVersion = RestoredPriceVersion(rules.PriceVersion, mailed);

    const TVxSortFlags& flags = *options.CurrentSortFlags();
    // EvaluateListSections runs only when the list number differs from the last one evaluated:
    // records of lists 4, 4, 5 cause two runs, records of lists 4, 5, 4 three.
    std::int32_t evaluated = -1;
    auto evaluate = [&](std::int32_t list) {
        if (list == evaluated) return;
        EvaluateListSections(ctx, list, rules.Shape == 1);
        evaluated = list;
    };
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        const TVxPostalSortTableRec& r = *table[i];
        if (!flags.CombineLists && !flags.AepnopsSections) evaluate(r.ListNumber);
        if (flags.CombineLists) evaluate(r.CombinedListNumber);
        if (flags.AepnopsSections) evaluate(r.AepnopsListNumber);
    }

    // Periodicals lines that brought no "1" line get their additional entry offices from the
    // table. A record counts when its in-county zone is ICD, its zone is DDU or its container
    // label number is negative.
    if (rules.MailClass == 1 && !hadAdditionalPo) {
        for (const auto& r : table) {
            if (IsEndMarker(*r)) break;
            if (r->InCountyZoneText != "ICD" && r->ZoneText != "DDU" && r->ContainerLabelNumber >= 0) continue;
            // The mailing's own entry office and the pseudo-ZIPs of foreign
            // pieces are no additional entry offices.
            if (r->Zip == flags.EntryZip.View() || r->Zip > "ZZZZA") continue;
            bool known = false;
            // The search covers the offices appended by this loop too, so a ZIP is added once per
            // address list, and again only for another list.
            for (std::size_t i = 0; i < options.Count() && !known; ++i) {
                const TVxOptionRecord& o = options.At(i);
                known = o.RecordType == otAdditionalPOs && o.ListNumber == r->AddressListNumber &&
                        static_cast<const TVxAdditionalPOs&>(o).Zip == r->Zip.View();
            }
            if (known) continue;
            auto po = std::make_unique<TVxAdditionalPOs>();
            po->RecordType = otAdditionalPOs;
            po->ListNumber = r->AddressListNumber;
            po->Zip = r->Zip.View();
            if (!options.Current(otAdditionalPOs)) options.SetCurrent(otAdditionalPOs, po.get());
            options.Append(std::move(po));
        }
    }
    rules.ReloadedFromStats = true;
    options.PrepareIfNeeded();
    // Looked up this late so that the index fits the list after the added offices and
    // PrepareIfNeeded.
    options.WeightFirstIndex = FirstOptionPosition(ctx, otWeightRecord);

    // This takes in mailings up to 9 July 2022, the days that PriceSteps does not yet raise to
    // code 29.
    if (rules.MailClass == 1 && flags.IsPeriodicals && mailed < EncodeDate(2022, 7, 10)) TablesStamp = "ZAP-ZC20220601";
    if (rules.MailClass == 0 && rules.Shape == 1) return;  // First-Class letters keep their stored labels
    if (TVxLabelRun run = LabelRunFor(rules.MailClass, rules.Shape)) run(ctx);
}

namespace {

// The least length a line of each type must have; a longer line passes. Record is the name the
// message gives it.
struct StatsLineWidth {
    char Type;
    std::size_t Width;
    const char* Record;
};

// The layouts of the statistics lines: the sorting-flags line of an earlier
// layout ends before its optional tail (column 532), a record line of an
// earlier layout after its package content line (column 794).
const StatsLineWidth StatsLineWidths[] = {
    {'0', 530, "sorting-flags line"},  {'G', 802, "3600 statement line"}, {'8', 676, "3541 statement line"},
    {'9', 804, "3602 statement line"}, {'E', 380, "entry record line"},    {'1', 25, "entry office line"},
    {'<', 25, "SCF ZIP line"},         {'F', 25, "B001 exception line"},  {';', 70, "insert-name line"},
    {'>', 229, "weight line"},         {'?', 794, "sort-table record line"},
};

}  // namespace

// An empty result means no damage was found, any other is the message. For most types only the
// first character and the length are judged, not the fields: a "9" line of 803 characters is too
// short, one of 804 passes.
std::string StatsLineDamage(std::string_view line) {
    if (line.empty() || line == "Nothing") return {};
    if (line[0] == '@') return line.starts_with("@ Version: ") ? std::string() : "the version line is damaged";
    // The end record may hold its sentinel alone.
    if (line[0] == '?' && vxrt::Columns(line, 3, 8) == "999999") return {};
    for (const StatsLineWidth& w : StatsLineWidths)
        if (w.Type == line[0])
            return line.size() < w.Width ? vxrecord::ShortLine(w.Record, line.size(), w.Width) : std::string();
    return "\"" + std::string(line.substr(0, 20)) + "\" is no statistics line";
}

// Wraps StatsLineDamage as the rule applied to each line; the second argument of the callback is
// not used.
TVxTextRecordRule StatsFileRule() {
    TVxTextRecordRule rule;
    rule.Line = [](std::string_view line, std::int64_t) { return StatsLineDamage(line); };
    return rule;
}
