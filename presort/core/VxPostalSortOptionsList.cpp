// The options list: section dispatch, filing and completion of records,
// preparation for the sort, and the lookups the address steps need.
#include "presort/core/VxPostalSortOptionsList.h"

#include <algorithm>
#include <tuple>

#include "base/VxException.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalTables.h"

using vxrt::Trunc;

namespace {

using Parser = void (TVxPostalSortOptionsList::*)(std::string_view);

// Reads option lines into typed records, puts them in order for the sort and answers the lookups
// of the later steps. AddLine lets a header choose the section and passes each following line to
// that section's parser, which ends in FillRecord, where the record is trimmed or completed and
// then owned by records_. Sorting flags must come first, since other parsed records take their
// list number from them. Filing clears Prepared; PrepareSackOrder then sorts, fills firstIndex_
// and adjusts the flags. Many lookups start from firstIndex_, so they depend on that preparation.
struct Section {
    const char* Header;
    std::uint8_t Type;
    Parser Parse;
};

// Header texts match exactly, case and spacing included.
const Section Sections[] = {
    {"[Sorting Flags]", otSortingFlags, &TVxPostalSortOptionsList::ParseSortingFlags},
    {"[Additional Post Office of Entries]", otAdditionalPOs, &TVxPostalSortOptionsList::ParseAdditionalPO},
    {"[Postal Saturation Table]", otPostalSaturation, &TVxPostalSortOptionsList::ParsePostalSaturation},
    {"[Sack Order Table]", otSackOrder, &TVxPostalSortOptionsList::ParseSackOrder},
    {"[Exception Table]", otException, &TVxPostalSortOptionsList::ParseException},
    {"[Comingle Table]", otComingle, &TVxPostalSortOptionsList::ParseComingle},
    {"[Sample/Bundle Routes]", otSampleBundle, &TVxPostalSortOptionsList::ParseSampleBundle},
    {"[Skip Sack label table]", otSkipSackLabel, &TVxPostalSortOptionsList::ParseSkipSackLabel},
    {"[3541 Postage Statement Information]", otUsps3541, &TVxPostalSortOptionsList::ParseUsps3541Data},
    {"[3602 Postage Statement Information]", otUsps3602, &TVxPostalSortOptionsList::ParseUsps3602Data},
    {"[Insert Names]", otInsertName, &TVxPostalSortOptionsList::ParseInsertName},
    {"[SCF Zips]", otScfException, &TVxPostalSortOptionsList::ParseScfZip},
    {"[Insert Table]", otInsertTable, &TVxPostalSortOptionsList::ParseInsertTable},
    {"[B001 Exceptions]", otB001Exception, &TVxPostalSortOptionsList::ParseB001Exception},
    {"[Pallet Exceptions]", otPalletException, &TVxPostalSortOptionsList::ParsePalletException},
    {"[EXTRA INCOUNTY ZIPS]", otExtraInCountyZip, &TVxPostalSortOptionsList::ParseExtraInCountyZip},
    {"[SCF Zips Standard]", otScfStandard, &TVxPostalSortOptionsList::ParseScfStandard},
    {"[APOE Records]", otApoeRecord, &TVxPostalSortOptionsList::ParseApoeRecord},
    {"[3600 FCM Postage Statement Information]", otUsps3600, &TVxPostalSortOptionsList::ParseUsps3600Data},
    {"[ST Pallet Exceptions]", otStPalletException, &TVxPostalSortOptionsList::ParseStPalletException},
};

// Sack-order key as the key sort compares it.
std::string SackOrderSortKey(std::string_view key) {
    // "*" sorts below digits and letters, so after SortByKey the "*" lines stand ahead of the ZIP
    // keys of their list.
    if (!key.empty() && key[0] == '*') return "*ZZZZZ";
    // The "Z" filling puts a longer key before its own prefix: "10012Z" < "1001ZZ" < "100ZZZ", so
    // a scan meets the most specific entry first.
    if (key.size() == 3) return std::string(key) + "ZZZ";
    if (key.size() == 4) return std::string(key) + "ZZ";
    return std::string(key) + "Z";
}

// The defaults are the same for every record, so types without a key of their own compare equal
// here and the stable sort keeps their order.
struct KeyParts {
    std::int32_t First = 0, Second = 0;
    std::string KeyA = "AAAAA", KeyB = "AAAA";
};

KeyParts SortKeyOf(const TVxOptionRecord& r) {
    KeyParts k;
    switch (r.RecordType) {
        case otPostalSaturation: {
            const auto& s = static_cast<const TVxPostalSaturation&>(r);
            k.KeyA = s.Zip.Str(), k.KeyB = s.CarrierRoute.Str();
            break;
        }
        case otSampleBundle: {
            const auto& s = static_cast<const TVxSampleBundle&>(r);
            k.KeyA = s.Zip.Str(), k.KeyB = s.CarrierRoute.Str();
            break;
        }
        case otSackOrder:
            k.KeyA = SackOrderSortKey(static_cast<const TVxSackOrder&>(r).Key.View());
            break;
        case otInsertName: {
            const auto& n = static_cast<const TVxInsertName&>(r);
            k.First = n.SubListNumber, k.Second = n.InsertNumber;
            // "00000" sorts below the default "AAAAA", so a line that is not an insert line comes
            // before the insert lines with the same sub-list and insert number.
            if (!n.IsInsertLine) k.KeyA = "00000";
            break;
        }
        case otInsertTable: {
            const auto& t = static_cast<const TVxInsertTable&>(r);
            // A short ZIP sorts behind the full ones it covers: "100" becomes "100AA", which is
            // above "10099". An empty route becomes "ZZZZ" for the same reason, so the general
            // entry follows those for named routes.
            k.KeyA = t.Zip.Length() < 5 ? std::string(vxrt::Copy(t.Zip.View(), 1, 3)) + "AA" : t.Zip.Str();
            k.KeyB = t.CarrierRoute.Empty() ? "ZZZZ" : t.CarrierRoute.Str();
            break;
        }
        default: break;
    }
    return k;
}

template <std::size_t N>
void TrimRightField(vxrt::ShortString<N>& s) {
    s = vxrt::TrimRight(s.View());
}

}  // namespace

// Gives an empty view for a type without a section, such as the weight records, which no option
// line produces.
std::string_view TVxPostalSortOptionsList::SectionHeader(std::uint8_t type) {
    for (const Section& section : Sections)
        if (section.Type == type) return section.Header;
    return {};
}

TVxPostalSortOptionsList::TVxPostalSortOptionsList(TVxPresortContext& context) : ctx_(context) {
    firstIndex_.fill(-1);
}

TVxPostalSortOptionsList::~TVxPostalSortOptionsList() = default;

// Forgets the open section and the preparation but keeps the records; FreeRecords is what drops
// those.
void TVxPostalSortOptionsList::ResetState() {
    CurrentSection = OptionsHeaderNone;
    Prepared = false;
}

// A line that starts with "[" is taken as a header and never reaches a parser, even when the
// header is unknown. Other lines belong to the last known header; without a matching section they
// are dropped silently.
void TVxPostalSortOptionsList::AddLine(std::string_view line) {
    if (!line.empty() && line[0] == '[') {
        for (const Section& s : Sections)
            if (line == s.Header) {
                CurrentSection = s.Type;
                return;
            }
        return;  // an unknown header, such as "[ADDRESS RECORDS]", changes nothing
    }
    if (line.empty()) return;
    for (const Section& s : Sections)
        if (s.Type == CurrentSection) {
            (this->*s.Parse)(line);
            return;
        }
}

template <class T>
std::unique_ptr<T> TVxPostalSortOptionsList::NewRecord(std::uint8_t type) const {
    // The list number comes from the sorting flags current at this moment, so a record belongs to
    // the list whose flags were filed last before it.
    const TVxSortFlags* flags = CurrentSortFlags();
    if (!flags) throw EVxException("Option record before any [Sorting Flags] record");
    auto record = std::make_unique<T>();
    record->ListNumber = flags->ListNumber;
    record->RecordType = type;
    return record;
}

void TVxPostalSortOptionsList::FillRecord(std::uint8_t type, std::unique_ptr<TVxOptionRecord> record) {
    // A refused type is dropped without an error, and the record is destroyed on return because
    // this method owns it.
    if (type >= OptionTypeCount || type == 10 || type == 15 || type == 17 || type == OptionsHeaderNone) return;
    TVxOptionRecord& r = *record;
    switch (type) {
        case otSortingFlags: CompleteSortingFlags(static_cast<TVxSortFlags&>(r)); break;
        case otSackOrder: TrimRightField(static_cast<TVxSackOrder&>(r).Key); break;
        case otException: TrimRightField(static_cast<TVxException&>(r).Key); break;
        case otPalletException:
        case otStPalletException: TrimRightField(static_cast<TVxPalletException&>(r).Key); break;
        case otExtraInCountyZip: TrimRightField(static_cast<TVxEXTRAICZIPS&>(r).Zip); break;
        case otComingle: TrimRightField(static_cast<TVxComingle&>(r).Zip); break;
        case otScfException: TrimRightField(static_cast<TVxSCFException&>(r).Zip); break;
        case otB001Exception: TrimRightField(static_cast<TVxB001Exceptions&>(r).Zip); break;
        case otScfStandard: TrimRightField(static_cast<TVxSCFStandard&>(r).Zip); break;
        case otInsertTable:
            TrimRightField(static_cast<TVxInsertTable&>(r).Zip);
            TrimRightField(static_cast<TVxInsertTable&>(r).CarrierRoute);
            break;
        case otUsps3541: TrimStatementTexts(static_cast<TVxUSPS3541Data&>(r)); break;
        case otUsps3602:
        case otUsps3600: TrimStatementTexts(static_cast<TVxUSPS3602Data&>(r)); break;
        default: break;
    }
    // Made current only once it is filed: a record that failed to complete
    // never becomes the current record of its type.
    current_[type] = record.get();
    // The list owns the record from here on. Later growth and sorting move only the owning
    // pointers, so the raw pointer in current_ stays good until the records are freed.
    records_.push_back(std::move(record));
    Prepared = false;  // the first-index table must describe the list as it now is
    // Filing a statement record reloads the postal tables. The reference data
    // is shared and unchanged by a reload, so nothing of it is read again;
    // what a reload does change is that the overrides are gone.
    if (type == otUsps3541 || type == otUsps3602 || type == otUsps3600) ctx_.PostalTables->ClearOverrideTables();
}

// For records handed over in memory: derives the three class flags from the code letter, in either
// case. "F", "P" and "S" set MailClass to 0, 1 and 2; another letter clears all three flags and
// leaves the MailClass of the rules as it was.
void TVxPostalSortOptionsList::AddSortingFlags(std::unique_ptr<TVxSortFlags> flags) {
    flags->RecordType = otSortingFlags;
    const std::string mailClass = vxrt::UpperCase(flags->MailClassCode.View());
    flags->IsPeriodicals = mailClass == "P";
    flags->IsMarketing = mailClass == "S";
    flags->IsFirstClass = mailClass == "F";
    if (mailClass == "F") ctx_.SortRules->MailClass = 0;
    if (mailClass == "P") ctx_.SortRules->MailClass = 1;
    if (mailClass == "S") ctx_.SortRules->MailClass = 2;
    flags->DeliveryStatsDate = ctx_.PostalTables->CityStateDate();
    FillRecord(otSortingFlags, std::move(flags));
}

// Replaces the caller's list number and type with those of the current list, so the caller need
// not fill them in.
void TVxPostalSortOptionsList::AddAdditionalPO(std::unique_ptr<TVxAdditionalPOs> record) {
    if (!CurrentSortFlags()) throw EVxException("Option record before any [Sorting Flags] record");
    record->ListNumber = CurrentSortFlags()->ListNumber;
    record->RecordType = otAdditionalPOs;
    FillRecord(otAdditionalPOs, std::move(record));
}

void TVxPostalSortOptionsList::AddExtraInCountyZip(std::unique_ptr<TVxEXTRAICZIPS> record) {
    if (!CurrentSortFlags()) throw EVxException("Option record before any [Sorting Flags] record");
    record->ListNumber = CurrentSortFlags()->ListNumber;
    record->RecordType = otExtraInCountyZip;
    FillRecord(otExtraInCountyZip, std::move(record));
}

// Files a record as it is: no trimming, no completion, and it does not become the current record
// of its type.
void TVxPostalSortOptionsList::Append(std::unique_ptr<TVxOptionRecord> record) {
    records_.push_back(std::move(record));
    Prepared = false;
}

void TVxPostalSortOptionsList::FreeRecords() {
    records_.clear();
    // These pointers refer to the records just destroyed, so they must be cleared together with
    // them.
    current_.fill(nullptr);
    firstIndex_.fill(-1);
    SortFlagsIndex = WeightFirstIndex = -1;
}

// ---------------------------------------------------------------- completion of [Sorting Flags]

void TVxPostalSortOptionsList::CompleteSortingFlags(TVxSortFlags& f) {
    // The order of the steps matters: class and shape decide the later branches, the piece weight
    // is settled before it is divided by, and the package size is cut only after its default is
    // known.
    TVxPostalSortRules& rules = *ctx_.SortRules;
    const TVxPostalTables& tables = *ctx_.PostalTables;
    // The two numberings differ: First-Class is 0 in MailClass but 2 in ReportFamily, Periodicals
    // 1 and 0, Marketing 2 and 1. One must not be used in place of the other.
    if (f.IsFirstClass) rules.MailClass = 0, ctx_.PSCommon->ReportFamily = 2;
    if (f.IsPeriodicals) rules.MailClass = 1, ctx_.PSCommon->ReportFamily = 0;
    if (f.IsMarketing) rules.MailClass = 2, ctx_.PSCommon->ReportFamily = 1;
    if (f.ShapeCode == 'F') rules.Shape = 0;
    if (f.ShapeCode == 'L') rules.Shape = 1;
    if (f.ShapeCode == 'P') rules.Shape = 2;
    rules.ElotToWalkSequence = f.ElotToWalkSequence;
    // Flats above 1.25 lb (20 oz) cannot be machined, of either class.
    if (rules.Shape == 0 && (rules.MailClass == 2 || rules.MailClass == 1) && f.PieceWeight > 1.25) f.Machinable = false;
    // Follows the weight test, so a flat that has just lost Machinable does not gain these
    // settings here.
    if (rules.Shape == 0 && f.Machinable) f.Afsm100Flats = f.Afsm100ThreeDigitScheme = f.Afsm100FiveDigitScheme = true;
    // Zero would be a divisor below. The upper bound of 5.0 keeps the derived package size from
    // falling under 4 pieces.
    if (f.PieceWeight == 0) f.PieceWeight = 0.1234;
    if (f.PieceWeight > 5.0) f.PieceWeight = 5.0;
    if (f.MaxPiecesPerPackage != 0) {
        // A package size given by the caller stands for now; the sack and tub limits below can
        // still lower it.
        f.DduBundleSizeOverride = 20;
    } else if (rules.MailClass != 0) {
        // Twenty pounds' worth of pieces: a weight of 0.25 gives 80. The default weight 0.1234
        // gives 162, which Marketing Mail cuts to 100. First-Class Mail skips this and keeps 0.
        const std::int64_t perPackage = vxrt::Round(vxrt::Quotient(20, f.PieceWeight));
        f.MaxPiecesPerPackage = static_cast<std::int32_t>(rules.MailClass == 2 ? std::min<std::int64_t>(perPackage, 100)
                                                                                 : perPackage);
    }
    if (f.MaxPiecesPerTray == 0) f.MaxPiecesPerTray = 488;
    // Must follow the default above: 488 * 0.488 = 238.144, truncated to 238 pieces.
    if (f.MaxPiecesPerShortTray == 0) f.MaxPiecesPerShortTray = static_cast<std::int32_t>(Trunc(f.MaxPiecesPerTray * 0.488L));
    if (f.MaxPiecesPerTub < 1) f.MaxPiecesPerTub = 50;
    // Neither scheme stands without Afsm100Flats, whatever the option line asked for.
    f.Afsm100ThreeDigitScheme = f.Afsm100ThreeDigitScheme && f.Afsm100Flats;
    f.Afsm100FiveDigitScheme = f.Afsm100FiveDigitScheme && f.Afsm100Flats;
    // The field comes in as an option word and leaves as a value of up to five characters. A
    // completed record no longer holds "YES", so completing it a second time would give "None ".
    if (f.AdcEntry == "YES") {
        TVxZipProfile profile;
        tables.GetZipProfile(f.EntryZip.View(), f.EntryZip.View(), 'F', 'P', "N", profile, 0);
        f.AdcEntry = vxrt::Copy(tables.GetDestinationPart3(vxrt::StrToInt(profile[1])), 1, 5);
    } else {
        f.AdcEntry = "None ";
    }
    std::string scf;
    tables.LookupZip3Pair(f.EntryZip.View(), scf, rules.Shape == 0);
    // If the text is not a number and this raises, FillRecord has not yet filed the record, so the
    // list and the current flags stay as they were.
    f.HomeScf = vxrt::StrToInt(scf);
    rules.PackageMinimum = rules.MailClass == 1 ? 5 : 9;
    // A sack must hold at least one full package, so a smaller override is raised. The comparison
    // uses the package size before the two cuts below.
    if (f.MaxPiecesPerSackOverride != 0 && f.MaxPiecesPerSackOverride < f.MaxPiecesPerPackage)
        f.MaxPiecesPerSackOverride = f.MaxPiecesPerPackage;
    // Marketing Mail has a fixed sack weight, which replaces the one given; it must be set before
    // the division that follows.
    if (rules.MailClass == 2) f.MaxSackWeight = 70;
    const std::int64_t bySackWeight = Trunc(vxrt::Quotient(f.MaxSackWeight, f.PieceWeight));
    // A package may not outweigh a sack: at 70 and a piece weight of 0.5 a sack takes 140 pieces,
    // so a given package size of 200 drops to 140.
    if (bySackWeight < f.MaxPiecesPerPackage) f.MaxPiecesPerPackage = static_cast<std::int32_t>(bySackWeight);
    if ((f.TubsOption || f.TubsForAllLevels) && f.MaxPiecesPerTub < f.MaxPiecesPerPackage)
        f.MaxPiecesPerPackage = f.MaxPiecesPerTub;
    // The limit of 2200 includes the pallet itself: with a tare of 70, an override of 2180 makes
    // 2250 and is cut to 2130.
    if (f.MaxPalletWeightOverride + f.PalletTare > 2200) f.MaxPalletWeightOverride = 2200 - f.PalletTare;
    if (f.MarketingMaxPalletWeight + f.PalletTare > 2200) f.MarketingMaxPalletWeight = 2200 - f.PalletTare;
}

// ---------------------------------------------------------------- preparation

static std::tuple<std::int32_t, std::uint8_t, std::int32_t> OrderKey(const TVxOptionRecord& r) {
    // Only sack-order lines have an order number; other types get 0 and keep their filing order
    // through the stable sort.
    const std::int32_t order = r.RecordType == otSackOrder ? static_cast<const TVxSackOrder&>(r).OrderNumber : 0;
    return {r.ListNumber, r.RecordType, order};
}

// Puts the sack-order lines of a list into their numbered order, which CompleteSackOrderEntries
// needs to find the lines in front of each "*".
void TVxPostalSortOptionsList::SortByOrder() {
    std::stable_sort(records_.begin(), records_.end(),
                     [](const auto& a, const auto& b) { return OrderKey(*a) < OrderKey(*b); });
}

// Builds each key once and sorts positions instead of records, since the comparison runs far more
// often than there are records. The records move a single time at the end, and pointers to them
// stay valid.
void TVxPostalSortOptionsList::SortByKey() {
    std::vector<std::pair<KeyParts, std::size_t>> keys;
    keys.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) keys.emplace_back(SortKeyOf(*records_[i]), i);
    std::vector<std::size_t> order(records_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const TVxOptionRecord &ra = *records_[a], &rb = *records_[b];
        const KeyParts &ka = keys[a].first, &kb = keys[b].first;
        return std::tie(ra.ListNumber, ra.RecordType, ka.First, ka.Second, ka.KeyA, ka.KeyB) <
               std::tie(rb.ListNumber, rb.RecordType, kb.First, kb.Second, kb.KeyA, kb.KeyB);
    });
    std::vector<std::unique_ptr<TVxOptionRecord>> sorted;
    sorted.reserve(records_.size());
    for (std::size_t i : order) sorted.push_back(std::move(records_[i]));
    records_ = std::move(sorted);
}

// Each "*" line closes a group of its list: the lines before it, back to the
// previous "*", go to its entry record.
void TVxPostalSortOptionsList::CompleteSackOrderEntries() {
    std::vector<TVxSackOrder*> open;
    std::int32_t list = 0;
    for (auto& record : records_) {
        if (record->RecordType != otSackOrder) continue;
        auto& s = static_cast<TVxSackOrder&>(*record);
        // A new list drops the lines still open from the one before, so a "*" never reaches back
        // into another list.
        if (open.empty() || s.ListNumber != list) open.clear(), list = s.ListNumber;
        if (vxrt::Trim(s.Key.View()) == "*") {
            // With lines "100", "101" and a "*" of entry 3, both ZIP lines get entry 3. Lines with
            // no "*" after them keep the number they came with.
            for (TVxSackOrder* member : open) member->EntryNumber = s.EntryNumber;
            open.clear();
        } else {
            open.push_back(&s);
        }
    }
}

// Notes where each record type starts, for the list of the last sorting flags only.
// SackOrderHasStar is not reset per list, so it tells of a "*" in any of them.
void TVxPostalSortOptionsList::BuildFirstIndexTable() {
    firstIndex_.fill(-1);
    SackOrderHasStar = false;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const TVxOptionRecord& r = *records_[i];
        if (r.RecordType == otSortingFlags) {
            SortFlagsIndex = static_cast<std::int32_t>(i);
            // A sorting flags record opens a new block, so the positions noted for the previous
            // list are wiped and its flags become the current ones.
            firstIndex_.fill(-1);
            current_[otSortingFlags] = records_[i].get();
            continue;
        }
        // Weight records are left out because they have a start of their own, WeightFirstIndex,
        // which FindWeightRecord uses.
        if (r.RecordType < OptionTypeCount && r.RecordType != otWeightRecord && firstIndex_[r.RecordType] == -1)
            firstIndex_[r.RecordType] = static_cast<std::int32_t>(i);
        if (r.RecordType == otSackOrder) {
            const auto& key = static_cast<const TVxSackOrder&>(r).Key;
            if (!key.Empty() && key.At(1) == '*') SackOrderHasStar = true;
        }
    }
    // Types hidden for good look absent to lookups that start from this table, although their
    // records stay in the list.
    for (int type = 0; type < OptionTypeCount; ++type)
        if (hiddenForGood_[type]) firstIndex_[type] = -1;
}

// Asks whether the list has sample bundle records, so it can run only after BuildFirstIndexTable.
void TVxPostalSortOptionsList::AdjustFlagsAfterPreparing() {
    TVxSortFlags* f = CurrentSortFlags();
    if (!f) return;
    const TVxPostalSortRules& rules = *ctx_.SortRules;
    if (f->Afsm100Flats && f->Afsm100ThreeDigitScheme && f->Afsm100FiveDigitScheme && f->UseDmm950 &&
        rules.MailClass == 2 && firstIndex_[otSampleBundle] == -1 && !rules.PreSorted)
        f->UseDmm920Option = true;
    // Comes last and wins: Marketing flats that are not machinable lose both options, even if the
    // test above has just set one.
    if (rules.MailClass == 2 && f->ShapeCode == 'F' && !f->Machinable) f->UseDmm920Option = f->UseDmm950 = false;
}

// Only entry-office ZIPs keep their meaning in the skip-sack-label table.
void TVxPostalSortOptionsList::MaskSkipSackLabels() {
    const std::int32_t first = firstIndex_[otSkipSackLabel];
    if (first < 0) return;
    for (std::size_t i = static_cast<std::size_t>(first); i < records_.size(); ++i) {
        if (records_[i]->RecordType != otSkipSackLabel) continue;
        auto& s = static_cast<TVxSkipSackLabel&>(*records_[i]);
        // Overwrites the ZIP in the record itself, so IsSackLabelAllowed no longer finds the
        // original one. The empty second ZIP leaves the first one alone to decide.
        if (!IsEntryOfficeZip(s.Zip.View(), "")) s.Zip = "A?$4Z";
    }
}

void TVxPostalSortOptionsList::PrepareSackOrder() {
    // SortByOrder and SortByKey cannot change places: the "*" groups exist only in numbered order,
    // and the key sort pulls them apart. The index table comes after both because it stores
    // positions, which each sort changes.
    SortByOrder();
    CompleteSackOrderEntries();
    SortByKey();
    BuildFirstIndexTable();
    // The statement record of the mail class: the first of its type in the last block.
    if (firstIndex_[otUsps3541] >= 0 || firstIndex_[otUsps3602] >= 0) {
        static const std::uint8_t statementType[] = {otUsps3600, otUsps3541, otUsps3602};
        // MailClass picks the form: 0 takes otUsps3600, 1 otUsps3541, 2 otUsps3602; the bound
        // keeps a larger value inside the table.
        const std::uint8_t type = statementType[std::min<int>(ctx_.SortRules->MailClass, 2)];
        if (firstIndex_[type] >= 0) current_[type] = records_[firstIndex_[type]].get();
    }
    AdjustFlagsAfterPreparing();
    MaskSkipSackLabels();
    Prepared = true;
}

// ---------------------------------------------------------------- lookups

bool TVxPostalSortOptionsList::IsEntryOfficeZip(std::string_view zip, std::string_view secondZip) const {
    const TVxSortFlags* f = CurrentSortFlags();
    if (!f) return false;
    // Both ZIPs are compared by their first five characters, so a longer code matches as well. The
    // second ZIP matters only against the entry ZIP of the flags; an additional entry office of
    // the list matches on the first alone.
    zip = vxrt::Copy(zip, 1, 5);
    secondZip = vxrt::Copy(secondZip, 1, 5);
    // Text above "ZZZZ " sorts behind the numeric ZIPs and can never be an entry office: "ZZZZZ"
    // is refused, "90210" goes on.
    if (zip > "ZZZZ ") return false;
    if (zip == f->EntryZip.View() && (secondZip.empty() || secondZip == f->EntryZip.View())) return true;
    return FindInSection<TVxAdditionalPOs>(otAdditionalPOs, [&](const TVxAdditionalPOs& r) {
               return r.ListNumber == f->ListNumber && r.Zip.View() == zip;
           }) != nullptr;
}

// Compares the whole text against the trimmed table entry, so the argument must have the same
// form, without trailing blanks.
bool TVxPostalSortOptionsList::IsExtraInCountyZip(std::string_view zip) const {
    return FindInSection<TVxEXTRAICZIPS>(otExtraInCountyZip,
                                         [&](const TVxEXTRAICZIPS& r) { return r.Zip.View() == zip; }) != nullptr;
}

// The sub-list's own line: insert number 0, or one of its "H" lines. The
// close writes those with the combination numbers of the pass (1 and up),
// each carrying the sub-list's entry point.
std::int32_t TVxPostalSortOptionsList::GetSubListEntryNumber(std::int32_t subListNumber) const {
    const TVxInsertName* r = FindInSection<TVxInsertName>(otInsertName, [&](const TVxInsertName& n) {
        return n.SubListNumber == subListNumber && (n.InsertNumber == 0 || !n.IsInsertLine);
    });
    // 0 is also the answer for a sub-list that has no such line.
    return r ? r->EntryRecordNumber : 0;
}

// ---------------------------------------------------------------- parsers

void TVxPostalSortOptionsList::ParseSortingFlags(std::string_view line) {
    // Does not use NewRecord, which demands existing flags; this is the line that supplies them.
    auto f = std::make_unique<TVxSortFlags>();
    ReadSortingFlagsLine(line, *f, ctx_.PostalTables->CityStateDate());
    FillRecord(otSortingFlags, std::move(f));
}

// NewRecord comes first, so a line without sorting flags fails before it is read. If the reader
// raises, the record is still held by `r` and the list stays unchanged.
#define VX_TABLE_PARSER(Name, Type, Record, Reader)              \
    void TVxPostalSortOptionsList::Name(std::string_view line) { \
        auto r = NewRecord<Record>(Type);                        \
        Reader(line, *r);                                        \
        FillRecord(Type, std::move(r));                          \
    }

VX_TABLE_PARSER(ParseAdditionalPO, otAdditionalPOs, TVxAdditionalPOs, ReadAdditionalPOLine)
VX_TABLE_PARSER(ParsePostalSaturation, otPostalSaturation, TVxPostalSaturation, ReadPostalSaturationLine)
VX_TABLE_PARSER(ParseSackOrder, otSackOrder, TVxSackOrder, ReadSackOrderLine)
VX_TABLE_PARSER(ParseException, otException, TVxException, ReadExceptionLine)
VX_TABLE_PARSER(ParseComingle, otComingle, TVxComingle, ReadComingleLine)
VX_TABLE_PARSER(ParseSkipSackLabel, otSkipSackLabel, TVxSkipSackLabel, ReadSkipSackLabelLine)
VX_TABLE_PARSER(ParseInsertName, otInsertName, TVxInsertName, ReadInsertNameLine)
VX_TABLE_PARSER(ParseScfZip, otScfException, TVxSCFException, ReadScfZipLine)
VX_TABLE_PARSER(ParseInsertTable, otInsertTable, TVxInsertTable, ReadInsertTableLine)
VX_TABLE_PARSER(ParseB001Exception, otB001Exception, TVxB001Exceptions, ReadB001ExceptionLine)
VX_TABLE_PARSER(ParsePalletException, otPalletException, TVxPalletException, ReadPalletExceptionLine)
VX_TABLE_PARSER(ParseStPalletException, otStPalletException, TVxstPalletException, ReadPalletExceptionLine)
VX_TABLE_PARSER(ParseExtraInCountyZip, otExtraInCountyZip, TVxEXTRAICZIPS, ReadExtraInCountyZipLine)
VX_TABLE_PARSER(ParseScfStandard, otScfStandard, TVxSCFStandard, ReadScfStandardLine)
VX_TABLE_PARSER(ParseApoeRecord, otApoeRecord, TVxEPOSWeights, ReadApoeLine)
#undef VX_TABLE_PARSER

void TVxPostalSortOptionsList::ParseSampleBundle(std::string_view line) {
    auto r = NewRecord<TVxSampleBundle>(otSampleBundle);
    // The flags need no null test here because NewRecord has already raised if there are none.
    ReadSampleBundleLine(line, *r, CurrentSortFlags()->UsesInserts);
    // One readable sample bundle line switches the whole list to these rates; a line that fails to
    // read leaves the flags alone.
    CurrentSortFlags()->UseEcrRates = true;
    FillRecord(otSampleBundle, std::move(r));
}

// Statements dated after 07/11/2026 take the new flat weight limit.
static void ApplyFlatWeightLimit(TVxPostalSortRules& rules, std::string_view mailingDate) {
    // The comparison is strict, so 07/12/2026 is the first date with the new limit. The change
    // goes one way: a statement with an earlier date does not bring the old limit back.
    if (vxrt::StrToDateLenient(mailingDate) > vxrt::StrToDateLenient("07/11/2026"))
        rules.FlatWeightLimit = rules.NewFlatWeightLimit;
}

void TVxPostalSortOptionsList::ParseUsps3541Data(std::string_view line) {
    auto r = NewRecord<TVxUSPS3541Data>(otUsps3541);
    ReadUsps3541Line(line, *r);
    ApplyFlatWeightLimit(*ctx_.SortRules, r->MailingDate.View());
    FillRecord(otUsps3541, std::move(r));
}

void TVxPostalSortOptionsList::ParseUsps3602Data(std::string_view line) {
    auto r = NewRecord<TVxUSPS3602Data>(otUsps3602);
    ReadUsps3602Line(line, *r, false);
    ApplyFlatWeightLimit(*ctx_.SortRules, r->MailingDate.View());
    FillRecord(otUsps3602, std::move(r));
}

void TVxPostalSortOptionsList::ParseUsps3600Data(std::string_view line) {
    auto r = NewRecord<TVxUSPS3600Data>(otUsps3600);
    // Shares the reader of the 3602 line, with the last argument telling the two apart. FillRecord
    // also trims this record as a TVxUSPS3602Data, so the type has to remain derived from that
    // one.
    ReadUsps3602Line(line, *r, true);
    FillRecord(otUsps3600, std::move(r));
}

// ---------------------------------------------------------------- option lookups

bool TVxPostalSortOptionsList::IsEntryOffice(std::string_view zip, bool marketing) const {
    // Depends on the class: always false for First-Class Mail, and for Marketing Mail true only
    // when the caller asks with `marketing`. Unlike IsListEntryOffice, it compares the ZIP uncut
    // and does not test the list number of the record.
    const TVxSortFlags* f = CurrentSortFlags();
    const TVxPostalSortRules& rules = *ctx_.SortRules;
    if (!f || rules.MailClass == 0 || (rules.MailClass == 2 && !marketing) || f->IgnoreEntryOffices || rules.PreSorted)
        return false;
    if (firstIndex_[otAdditionalPOs] < 0) return zip == f->EntryZip.View();
    if (FindInSection<TVxAdditionalPOs>(otAdditionalPOs, [&](const TVxAdditionalPOs& r) { return r.Zip == zip; }))
        return true;
    return zip == f->EntryZip.View();
}

bool TVxPostalSortOptionsList::IsListEntryOffice(std::string_view zip) const {
    const TVxSortFlags* f = CurrentSortFlags();
    if (!f) return false;
    zip = vxrt::Copy(zip, 1, 5);
    // With SkipTableEntryOffices set, only ZIPs that are in the skip-sack-label table get past
    // this line, since "allowed" means absent from that table.
    if (f->SkipTableEntryOffices && IsSackLabelAllowed(zip)) return false;
    if (zip > "ZZZZ ") return false;
    if (zip == f->EntryZip.View()) return true;
    return FindInSection<TVxAdditionalPOs>(otAdditionalPOs, [&](const TVxAdditionalPOs& r) {
               return r.ListNumber == f->ListNumber && r.Zip == zip;
           }) != nullptr;
}

// Being listed forbids the label; an empty or missing table allows every ZIP.
bool TVxPostalSortOptionsList::IsSackLabelAllowed(std::string_view zip) const {
    return !FindInSection<TVxSkipSackLabel>(otSkipSackLabel, [&](const TVxSkipSackLabel& r) { return r.Zip == zip; });
}

bool TVxPostalSortOptionsList::IsInExceptionTable(std::string_view key, std::string_view secondKey) const {
    // A second key of blanks counts as none, and then the first key alone decides. With both keys,
    // a key that starts with "D" is looked up through the section.
    const bool hasSecond = !vxrt::Trim(secondKey).empty();
    if (hasSecond && !key.empty() && key[0] == 'D')
        return FindInSection<TVxException>(otException, [&](const TVxException& r) {
                   return r.Key == key && r.ExceptionCode == secondKey;
               }) != nullptr;
    if (!hasSecond)
        return FindInSection<TVxException>(otException, [&](const TVxException& r) { return r.Key == key; }) != nullptr;
    // Any other key with a second key: only the section's first record is compared.
    const std::int32_t first = firstIndex_[otException];
    if (first < 0) return false;
    const auto& r = static_cast<const TVxException&>(*records_[first]);
    return r.Key == key && r.ExceptionCode == secondKey;
}

static bool PalletKeyMatches(const TVxPalletException& r, std::string_view query, std::int32_t length) {
    if (query.find('?') != std::string_view::npos) return !r.Key.Empty() && !query.empty() && r.Key.At(1) == query[0];
    return r.Key == vxrt::Copy(query, 1, length);
}

bool TVxPostalSortOptionsList::FindPalletException(std::string_view query, std::int32_t length) const {
    return FindInSection<TVxPalletException>(otPalletException, [&](const TVxPalletException& r) {
               return PalletKeyMatches(r, query, length);
           }) != nullptr;
}

// Reads the records as TVxPalletException, as FillRecord does, so both kinds of pallet exception
// can share one key test.
bool TVxPostalSortOptionsList::FindStPalletException(std::string_view query, std::int32_t length) const {
    return FindInSection<TVxPalletException>(otStPalletException, [&](const TVxPalletException& r) {
               return PalletKeyMatches(r, query, length);
           }) != nullptr;
}

bool TVxPostalSortOptionsList::FindB001Exception(std::string_view zip) const {
    return FindInSection<TVxB001Exceptions>(otB001Exception, [&](const TVxB001Exceptions& r) { return r.Zip == zip; });
}

bool TVxPostalSortOptionsList::IsComingleZip(std::string_view zip, bool exact) const {
    // Only Periodicals use this table; the other classes get false whatever it holds.
    if (ctx_.SortRules->MailClass != 1) return false;
    // Without `exact` the first three digits are looked up: "10012" matches an entry "100" but not
    // an entry "10012".
    const std::string_view wanted = exact ? zip : vxrt::Copy(zip, 1, 3);
    return FindInSection<TVxComingle>(otComingle, [&](const TVxComingle& r) { return r.Zip == wanted; }) != nullptr;
}

bool TVxPostalSortOptionsList::IsScfZip(std::string_view zip) const {
    return FindInSection<TVxSCFException>(otScfException, [&](const TVxSCFException& r) { return r.Zip == zip; });
}

// Accepts an entry for the full ZIP or for its first three digits: "10012" is found through
// "10012" or "100".
bool TVxPostalSortOptionsList::IsScfZipOrPrefix(std::string_view zip) const {
    const std::string_view prefix = vxrt::Copy(zip, 1, 3);
    return FindInSection<TVxSCFException>(otScfException, [&](const TVxSCFException& r) {
        return r.Zip == zip || r.Zip == prefix;
    });
}

bool TVxPostalSortOptionsList::IsScfZipStandard(std::string_view zip) const {
    const std::string_view prefix = vxrt::Copy(zip, 1, 3);
    return FindInSection<TVxSCFStandard>(otScfStandard, [&](const TVxSCFStandard& r) {
        return r.Zip == zip || r.Zip == prefix;
    });
}

bool TVxPostalSortOptionsList::FindSaturationRoute(std::string_view zip, std::string_view route, std::int32_t pieces,
                                                   std::int32_t piecesForTotal, bool& partial,
                                                   std::int32_t& residential, bool periodicalsTest, char& code) const {
    std::int32_t total = 0;
    residential = ctx_.PostalTables->GetDeliveryCounts(std::string(zip) + std::string(route), total);
    if (const auto* s = FindInSection<TVxPostalSaturation>(otPostalSaturation, [&](const TVxPostalSaturation& r) {
            return r.Zip == zip && r.CarrierRoute == route;
        });
        s && s->SaturationCount > 0) {
        // A count from the options replaces just one of the two table counts, and the flags say
        // which; the other keeps the value of the postal tables.
        if (CurrentSortFlags() && CurrentSortFlags()->SaturationCountsAreTotal) total = s->SaturationCount;
        else residential = s->SaturationCount;
    }
    code = ' ';
    partial = false;
    bool result = false;
    const long double res = residential, tot = total;
    // 125 pieces are enough for any class. Periodicals, when asked for, also qualify with a
    // quarter of the residential count: 25 pieces on a route of 100.
    if (pieces > 124 || (ctx_.SortRules->MailClass == 1 && periodicalsTest && residential > 0 && pieces >= res * 0.25L)) {
        code = 'H';
        result = true;
    }
    // Tested second, so "S" replaces an "H" set above. With 100 residential and 110 total
    // addresses, 75 pieces reach the first share, and 99 pieces for the total reach the second.
    if ((residential > 0 && pieces >= res * 0.75L) || (total > 0 && piecesForTotal >= tot * 0.9L)) {
        code = 'S';
        result = true;
        // True when only the share of the total was reached: with 100 residential addresses and 70
        // pieces the route is saturated, but partial.
        partial = pieces < res * 0.75L;
    }
    // Must stay last: for a "B" route in a listed ZIP it takes back whatever the tests above
    // granted.
    if (!route.empty() && route[0] == 'B' && FindB001Exception(zip)) {
        code = ' ';
        partial = false;
        result = false;
    }
    return result;
}

// Steps through the names of one insert, one record per call. The caller starts with cursor 0 and
// passes the same cursor back; an empty name means that the next record belongs to another insert
// or that the section has ended.
void TVxPostalSortOptionsList::GetInsertName(std::int32_t insertNumber, std::int32_t subListNumber,
                                             std::int32_t& cursor, std::string& name) const {
    name.clear();
    const std::int32_t first = firstIndex_[otInsertName];
    if (first < 0) return;
    auto isInsertName = [&](std::int32_t i) {
        return i >= 0 && static_cast<std::size_t>(i) < records_.size() && records_[i]->RecordType == otInsertName;
    };
    if (cursor == 0) {
        cursor = first;
        while (isInsertName(cursor)) {
            const auto& n = static_cast<const TVxInsertName&>(*records_[cursor]);
            // Relies on the order SortByKey gives within a list, sub-list before insert number, so
            // the first pair not below the wanted one is where its names would start.
            if (std::tie(n.SubListNumber, n.InsertNumber) >= std::tie(subListNumber, insertNumber)) break;
            ++cursor;
        }
        // Steps back one place so that the increment shared by first and later calls lands on the
        // record just found.
        --cursor;
    }
    ++cursor;
    if (!isInsertName(cursor)) return;
    const auto& n = static_cast<const TVxInsertName&>(*records_[cursor]);
    if (n.InsertNumber == insertNumber && n.SubListNumber == subListNumber) name = n.InsertName.Str();
}

TVxEPOSWeights* TVxPostalSortOptionsList::FindApoeRecord(std::int32_t entryNumber) const {
    return FindInSection<TVxEPOSWeights>(otApoeRecord, [&](const TVxEPOSWeights& r) { return r.EntryNumber == entryNumber; });
}

// The text has three outcomes: empty when the entry has no record, a single blank when it uses the
// default, and otherwise city and state, ZIP and plus-4 joined by blanks.
void TVxPostalSortOptionsList::GetApoeText(std::int32_t entryNumber, std::string& text) const {
    text.clear();
    const TVxEPOSWeights* r = FindApoeRecord(entryNumber);
    if (!r) return;
    if (r->UseDefaultPoe) {
        text = " ";
        return;
    }
    text = vxrt::Trim(r->PoeCityState) + " " + vxrt::Trim(r->PoeZip) + " " + vxrt::Trim(r->PoePlus4);
}

// Falls back to the piece weight of the sorting flags when the entry has no record or asks for
// defaults, and to 0 when there are no flags either.
double TVxPostalSortOptionsList::GetApoePieceWeight(std::int32_t entryNumber) const {
    const TVxEPOSWeights* r = FindApoeRecord(entryNumber);
    if (r && !r->UseDefaultValues) return r->PieceWeight;
    return CurrentSortFlags() ? CurrentSortFlags()->PieceWeight : 0;
}

TVxWeightRecord* TVxPostalSortOptionsList::FindWeightRecord(std::int32_t weightGroup) const {
    const std::int32_t first = WeightFirstIndex;
    if (first < 0 || static_cast<std::size_t>(first) >= records_.size()) return nullptr;
    for (std::size_t i = static_cast<std::size_t>(first); i < records_.size(); ++i) {
        if (records_[i]->RecordType != otWeightRecord) continue;
        auto* w = static_cast<TVxWeightRecord*>(records_[i].get());
        if (w->WeightGroup == weightGroup) return w;
    }
    // An unknown weight group gets the record at WeightFirstIndex rather than null, so a caller
    // that needs an exact match has to compare WeightGroup itself.
    return records_[first]->RecordType == otWeightRecord ? static_cast<TVxWeightRecord*>(records_[first].get()) : nullptr;
}

// The pointers are borrowed; the list goes on owning the records, and they come in its present
// order.
std::vector<TVxWeightRecord*> TVxPostalSortOptionsList::WeightRecords() const {
    std::vector<TVxWeightRecord*> weights;
    for (const auto& r : records_)
        if (r->RecordType == otWeightRecord) weights.push_back(static_cast<TVxWeightRecord*>(r.get()));
    return weights;
}

// Puts the sorted records back only into places that weight records held, so positions stored for
// other types stay right. Groups 3, 1, 2 at places 4, 5, 7 become 1, 2, 3 at the same places.
void TVxPostalSortOptionsList::SortWeightRecords() {
    std::vector<std::size_t> places;
    std::vector<std::unique_ptr<TVxOptionRecord>> weights;
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i]->RecordType == otWeightRecord) places.push_back(i), weights.push_back(std::move(records_[i]));
    std::stable_sort(weights.begin(), weights.end(), [](const auto& a, const auto& b) {
        return static_cast<const TVxWeightRecord&>(*a).WeightGroup < static_cast<const TVxWeightRecord&>(*b).WeightGroup;
    });
    for (std::size_t k = 0; k < places.size(); ++k) records_[places[k]] = std::move(weights[k]);
}

bool TVxPostalSortOptionsList::HasSackOrderBreak(std::int32_t low, std::int32_t high) const {
    for (std::int32_t i = firstIndex_[otSackOrder]; i >= 0 && static_cast<std::size_t>(i) < records_.size(); ++i) {
        // After the sort, the sack-order records of a list stand together, so the first record of
        // another type ends the search.
        if (records_[i]->RecordType != otSackOrder) return false;
        const auto& s = static_cast<const TVxSackOrder&>(*records_[i]);
        // Both bounds are exclusive: between 3 and 7 a "*" line numbered 5 counts, one numbered 3
        // or 7 does not.
        if (s.Key.At(1) == '*' && low < s.OrderNumber && s.OrderNumber < high) return true;
    }
    return false;
}
