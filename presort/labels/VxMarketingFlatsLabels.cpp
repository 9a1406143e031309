// The label run of Marketing Mail flats.
#include <cctype>
#include <string>

#include "base/VxCalendar.h"
#include "base/VxException.h"
#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/containers/VxLabelHelpers.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/VxSerialNumbers.h"
#include "presort/core/VxSortFlags.h"
#include "presort/labels/VxMarketingLabelSteps.h"
#include "presort/labels/VxMarketingLabels.h"

namespace {

using Rec = TVxPostalSortTableRec;

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The mailing date of the statement information; the earliest date when
// there is none or it is no date.
TDateTime MailingDate(const TVxPostalSortOptionsList& options) {
    // A negative index means no statement entry exists. The 0 returned then compares earlier than
    // the cutoff date in the FlatsRun constructor, so a mailing without a usable date is rated by
    // the rules from before the switch.
    const std::int32_t first = options.FirstIndex(otUsps3602);
    if (first < 0) return 0;
    const auto& statement = static_cast<const TVxUSPS3602Data&>(options.At(static_cast<std::size_t>(first)));
    return vxrt::StrToDateLenient(statement.MailingDate.View());
}

// MixedFlag of every record of a container, SecondMixedFlag of every record
// of a package, that holds both automation and other pieces.
template <class Key>
bool MarkMixedRuns(TVxRecordList& table, const TVxSortFlags& flags, Key key, bool Rec::*mark) {
    // The two tests are not opposites for carrier-route packages, levels 1 to 3.
    // PostnetOnEcrLetters decides which side such a record joins, in addition to the side its
    // AutomationFlag already gives it. Above level 3 only AutomationFlag counts.
    auto afsm = [&](const Rec& r) { return r.AutomationFlag || (flags.PostnetOnEcrLetters && r.PackageLevel <= 3); };
    auto other = [&](const Rec& r) { return !r.AutomationFlag || (!flags.PostnetOnEcrLetters && r.PackageLevel <= 3); };
    bool any = false;
    std::size_t start = 0;
    // A run is a stretch of neighbouring records with the same key, so the table must already be
    // grouped by that key. A number that came back later in the table would be judged as a
    // separate run. The end marker closes the last run even if records follow it.
    while (start < table.size() && !IsEndMarker(*table[start])) {
        std::size_t end = start;
        bool hasAfsm = false, hasOther = false;
        while (end < table.size() && !IsEndMarker(*table[end]) && key(*table[end]) == key(*table[start])) {
            hasAfsm = hasAfsm || afsm(*table[end]);
            hasOther = hasOther || other(*table[end]);
            ++end;
        }
        // The result is written to every record of the run, false as well as true, so a flag left
        // from an earlier pass cannot survive.
        for (std::size_t i = start; i < end; ++i) (*table[i]).*mark = hasAfsm && hasOther;
        any = any || (hasAfsm && hasOther);
        start = end;
    }
    return any;
}

// Labels one mailing record by record. Run prepares flags that need the whole table, Label then
// fills one record in a fixed order of steps, and a last pass rewrites the levels of basic-rate
// records. The steps pass their results on mainly through the record's own fields, such as
// RateCode, DmmNotes and LabelZip.
class FlatsRun {
public:
    // The context's table, option list, sort rules and postal tables are dereferenced here, so all
    // of them must be set before a run. The date test is strict: a mailing dated exactly on the
    // cutoff already follows the newer rates. A piece exactly at SixOunceBreak is not light.
    explicit FlatsRun(TVxPresortContext& ctx)
        : ctx_(ctx), table_(ctx.SortTable->Records), flags_(*ctx.OptionsList->CurrentSortFlags()),
          rules_(*ctx.SortRules), tables_(*ctx.PostalTables), sortRunning_(rules_.SequenceSplitFromSort),
          beforeSwitch_(MailingDate(*ctx.OptionsList) < EncodeDate(2022, 7, 10)),
          light_(flags_.PieceWeight < rules_.SixOunceBreak) {}

    void Run() {
        // The working flags are reloaded from their Second counterparts first, because
        // MarkMixedRuns and all the rate choices read AutomationFlag.
        for (auto& r : table_) {
            if (IsEndMarker(*r)) break;
            r->AutomationFlag = r->SecondAutomationFlag;
            r->Machinable = r->SecondMachinable;
        }
        // Only mixed containers feed anyMixed_. The result for packages is kept on the records in
        // SecondMixedFlag, and that call's return value is dropped.
        const bool mixedContainers =
            MarkMixedRuns(table_, flags_, [](const Rec& r) { return r.ContainerNumber; }, &Rec::MixedFlag);
        MarkMixedRuns(table_, flags_, [](const Rec& r) { return r.PackageNumber; }, &Rec::SecondMixedFlag);
        anyMixed_ = mixedContainers;
        Rec snapshot;
        // Writing the bound as i + 1 avoids an unsigned wrap on an empty table; it also means the
        // last entry is never labelled. One snapshot is reused because Label overwrites it at the
        // start of each record.
        for (std::size_t i = 0; i + 1 < table_.size() && !IsEndMarker(*table_[i]); ++i) Label(*table_[i], snapshot);
        // This has to wait until all records are labelled. Label picks texts by the package and
        // container levels and rates by the entry code, so setting 11, 17 and 0 earlier would turn
        // every basic-rate record into a mixed one on its label.
        for (auto& r : table_) {
            if (IsEndMarker(*r)) break;
            if (!r->BasicRateFlag) continue;
            r->PackageLevel = 11;
            r->ContainerLevel = 17;
            r->EntryCode = 0;
        }
        FinishLabelRun(ctx_, true);
    }

private:
    // The order of the steps matters. Rates come first since the package text, endorsement and
    // container fields read RateCode. DmmReference must precede PackageEndorsement, which searches
    // DmmNotes, and its label marks must land after those of RateBlocks. ContainerFields needs the
    // destination and content built just before it, and GroupOverride and PalletFields read what
    // it wrote.
    void Label(Rec& r, Rec& snapshot) {
        CopySortTableRecord(r, snapshot);
        const TVxPostalSectionRecord& section = ListSectionOf(ctx_, r);
        // NonMachinableRate chooses by the record's EntryCode, so the entry level has to be
        // settled before the rates.
        AssignMarketingEntryLevel(ctx_, r, 'F');
        RateBlocks(r);
        // flags_ refers to the context's current sort flags, not to a copy, so this setting stays
        // on after the run has ended.
        flags_.LabelRateAdjust = true;
        AdjustRate(r);
        PackageText(r);
        ContainerDestinationLine(r);
        DmmReference(r, section);
        const std::string destination = PackageEndorsement(r);
        std::int32_t number = 0;
        const std::string content = Content(r, number);
        ContainerFields(r, destination, content, ContentIdText(number));
        GroupOverride(r);
        // The snapshot taken before the first change is what the restore works from. It runs
        // before PalletFields, but the two do not compete: PalletFields does nothing unless
        // sortRunning_ is set.
        if (!sortRunning_) RestoreLabelTexts(r, snapshot, false);
        PalletFields(r);
    }

    bool Pallet(const Rec& r) const { return r.ContainerType == 5; }

    // The rate category of an automation or pallet record, by package level.
    std::string AutomationRate(const Rec& r) const {
        // `before` brings in the separate HD2 and CR2 rates for scheme pallets. For example, a
        // level 2 package with fewer than 299 route pieces on a pallet of container level 6 is HD2
        // before the switch and HD from then on.
        const bool pallet = Pallet(r), before = beforeSwitch_, automation = r.AutomationFlag;
        const int container = r.ContainerLevel, second = r.SecondPackageLevel;
        const bool schemeLevel = container == 4 || container == 6 || container == 22;
        switch (r.PackageLevel) {
            case 1: return "WS";
            case 2:
                // The piece count is tested before pallet and date, so a route of 299 pieces is
                // HD+ everywhere, while one of 298 goes on to the HD2 or HD choice.
                if (r.RoutePieceTotal >= 299) return "HD+";
                return pallet && schemeLevel && before ? "HD2" : "HD";
            case 3: return pallet && schemeLevel && before ? "CR2" : "CR";
            case 4:
                // For scheme packages on these pallets the rate follows SecondPackageLevel, and
                // the dated tests must stand first. With container level 22 and second level 2, an
                // early mailing stops at HD2; a later one reaches HighDensityRate below.
                if (pallet && container == 22 && second == 3 && before) return "CR2";
                if (pallet && container == 22 && second == 2 && before) return "HD2";
                if (pallet && container == 23 && second == 3) return "CR";
                if (pallet && (container == 22 || container == 23) && second == 2) return HighDensityRate(r);
                // RateBlocks sends a record here with neither pallet nor automation only when it
                // is a level 4 package with a carrier route, so this test serves just that case.
                if (!pallet && !automation &&
                    (container == 12 || container == 13 || container == 15 || container == 16 || container == 17))
                    return "3D";
                return automation ? "5B" : "5D";
            case 5: return automation ? "5B" : "5D";
            case 6: return automation ? (r.BasicRateFlag ? "MB" : "5B") : (r.BasicRateFlag ? "MD" : "5D");
            case 7:
            case 8: return automation ? (r.BasicRateFlag ? "MB" : "3B") : (r.BasicRateFlag ? "MD" : "3D");
            case 9: return automation ? "AB" : "AD";
            case 11: return automation ? "MB" : "MD";
            case 12: return "FRN";
            default: return "BAD";
        }
    }

    // The rate category of a carrier-route container by its package level; empty: unchanged.
    static std::string RouteContainerRate(const Rec& r, bool withHdPlus, const std::string& fiveDigit) {
        // The caller supplies the rate for a five-digit package because it differs: machinable
        // pieces pass 5D, the others a rate that depends on the entry code.
        switch (r.PackageLevel) {
            case 1: return "WS";
            case 2: return withHdPlus ? HighDensityRate(r) : "HD";
            case 3: return "CR";
            case 6: return fiveDigit;
            default: return {};
        }
    }

    // Machinable, not automation, not on a pallet.
    std::string MachinableRate(const Rec& r) const {
        // A level 4 package ignores BasicRateFlag. In a level 11 container it is 5D even when the
        // flag would make another package MD, and in levels 12 to 17, apart from 14, it is 3D.
        const bool basic = r.BasicRateFlag, fss = r.PackageLevel == 4;
        switch (r.ContainerLevel) {
            case 0: return "BAD";
            case 1: return "WS";
            case 2: return HighDensityRate(r);
            case 3: return "CR";
            case 4: case 5: case 6: case 7:
                if (r.PackageLevel == 4 || r.PackageLevel == 5) return "5D";
                return RouteContainerRate(r, true, "5D");
            case 10: case 22: case 23: return "5D";
            case 11: return fss ? "5D" : (basic ? "MD" : "5D");
            case 12: case 13: return fss ? "3D" : (basic ? "MD" : "3D");
            case 14: case 19: return "Bad";
            case 15: return fss ? "3D" : "AD";
            case 16: case 17: return fss ? "3D" : "MD";
            case 18: return "FRN";
            default: return {};
        }
    }

    // Neither automation nor machinable: by weight (`heavy`) and entry level.
    std::string NonMachinableRate(const Rec& r, bool heavy) const {
        const int entry = r.EntryCode;
        // Entry code 0 gives MBMC, codes 1 to 3 give 5D, and anything higher gives an empty text,
        // which SetRate takes as "leave the rate alone".
        const std::string byEntry = entry == 0 ? "MBMC" : (entry <= 3 ? "5D" : "");
        switch (r.ContainerLevel) {
            case 0: return "BAD";
            case 1: return "WS";
            case 2: return "HD";
            case 3: return "CR";
            case 4: case 5: case 6: case 7: return RouteContainerRate(r, false, byEntry);
            case 10: return byEntry;
            case 11: return r.BasicRateFlag ? "BMC" : byEntry;
            // This is the one container level where weight changes the rate. With entry code 3 and
            // no basic rate, a heavy piece becomes SCF and a light one MBMC.
            case 12:
                if (r.BasicRateFlag) return heavy ? "Bad" : "BMC";
                switch (entry) {
                    case 0: return "MBMC";
                    case 1: return "Bad";
                    case 2: return "SCF";
                    case 3: return heavy ? "SCF" : "MBMC";
                    default: return {};
                }
            case 13: case 19: return "Bad";
            case 14: return "BAD";
            case 15: return entry <= 3 ? "BMC" : "";
            case 17: return "MBMC";
            case 18: return "FRN";
            default: return {};
        }
    }

    // An empty rate means the table had no answer, and the code already on the record stays.
    // Assigning it directly would blank a rate set by an earlier block.
    static void SetRate(Rec& r, const std::string& rate) {
        if (!rate.empty()) r.RateCode = rate;
    }

    void RateBlocks(Rec& r) const {
        // Machinable here is the setting of the whole mailing, not the record's own Machinable
        // field, while automation is taken from the record.
        const bool pallet = Pallet(r), machinable = flags_.Machinable, automation = r.AutomationFlag;
        const bool routeFss = machinable && flags_.PostnetOnEcrLetters && r.PackageLevel == 4 &&
                              !vxrt::Trim(r.CarrierRoute.View()).empty();
        // The three blocks are not exclusive, and a later one overwrites an earlier one. A pallet
        // record without automation in a non-machinable mailing gets its rate here and again in
        // the last block. An automation record off a pallet in a non-machinable mailing matches
        // none and keeps the rate and marks it came with.
        if ((automation && machinable) || routeFss || pallet) {
            r.RateCode = AutomationRate(r);
            r.LabelMarks = "AJ";
        }
        // A level 4 package with a carrier route may have been rated just above. This block
        // replaces that rate unless MachinableRate returns an empty text; the marks are replaced
        // in either case.
        if (!automation && machinable && !pallet) {
            SetRate(r, MachinableRate(r));
            r.LabelMarks = r.ContainerLevel <= 7 ? "AM" : "AK";
        }
        if (!automation && !machinable) {
            // This is the complement of light_, so a piece exactly at the break counts as heavy.
            // Here the weight is read afresh for each record, whereas light_ is fixed at
            // construction.
            const bool heavy = flags_.PieceWeight >= rules_.SixOunceBreak;
            SetRate(r, NonMachinableRate(r, heavy));
            r.LabelMarks = r.ContainerLevel <= 7 ? "AM" : (heavy ? "BU" : "AN");
        }
    }

    // The rate adjustment of mailings after the 2010 change; it needs the
    // statement information and a weight record, and a mailing date that
    // is no date counts as the earliest date.
    void AdjustRate(Rec& r) const {
        const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
        if (options.FirstIndex(otUsps3602) < 0 || !options.FindWeightRecord(r.ListNumber)) return;
        // A conversion error ends the adjustment for this record only, and the labelling goes on
        // with the rate as it then stands. Other exceptions still pass through and stop the run.
        try {
            rules_.AdjustFlatsRateLevel(r);
        } catch (const EConvertError&) {
        }
    }

    // The RateCode read here is the adjusted one. At levels 9 and 11 it decides between the ADC
    // and NDC wording: a machinable mailing gets ADC unless the rate is BMC, and MADC unless it is
    // MBMC.
    void PackageText(Rec& r) const {
        const bool machinable = flags_.Machinable;
        switch (r.PackageLevel) {
            case 1: case 2: case 3: r.RateLevel = "CRD"; break;
            case 4: r.RateLevel = "FSS"; break;
            case 5: r.RateLevel = "5DGS"; break;
            case 6: r.RateLevel = "5DG"; break;
            case 7: r.RateLevel = "3DGS"; break;
            case 8: r.RateLevel = "3DG"; break;
            case 9: r.RateLevel = r.RateCode != "BMC" && machinable ? "ADC" : "NDC"; break;
            case 11: r.RateLevel = r.RateCode != "MBMC" && machinable ? "MADC" : "MNDC"; break;
            default: r.RateLevel = "BAD"; break;
        }
    }

    void ContainerDestinationLine(Rec& r) const {
        // The comparison is by text. Digits sort before the letter X, so ordinary ZIP Codes pass,
        // and XXXXX or anything after it gets an empty destination.
        if (!(r.Zip < "XXXXX")) {
            r.LabelDestination = "";
            return;
        }
        // At level 10 the city is looked up under the scheme's own code instead of the record's
        // ZIP Code. This line is a first value: ContainerFields replaces it for the levels that
        // take their destination from the tables, while levels such as 6 and 7 keep it.
        const std::string zip =
            r.ContainerLevel == 10 ? tables_.GetDestinationPart2(r.FiveDigitSchemeNumber) : r.Zip.Str();
        r.LabelDestination = CityText(tables_, zip);
    }

    void DmmReference(Rec& r, const TVxPostalSectionRecord& section) const {
        // Container levels up to 7 are the carrier-route ones; the same limit is used for the
        // label marks and the content kind.
        const bool above = r.ContainerLevel > 7;
        std::string dmm;
        // The tests run from the strongest reference to the weakest, each filling dmm only if it
        // is still empty. The non-machinable section is the exception, as it replaces whatever was
        // found.
        if (flags_.UseDmm920Option) dmm = flags_.UseDmm950 ? "705.10.2 - 705.11.3" : "705.10.2";
        if (dmm.empty() && flags_.Automation && section.AutoSection && section.nonautosection && above)
            dmm = flags_.UseDmm950 ? "705.9.3 - 705.11.3" : "705.9.3";
        if (dmm.empty() && section.PostalRouteSection && !above) dmm = "245.9.7";
        if (dmm.empty() && section.MachinableSection && above) dmm = "245.8.7";
        if (dmm.empty() && section.AutoSection && above) dmm = "245.10.4";
        if (section.NonMachinableSection && above) dmm = "255.6";
        r.DmmNotes = dmm;
        if (Contains(dmm, "705.9")) r.LabelMarks = "BE";
        if (Contains(dmm, "705.10")) r.LabelMarks = "AX";
        if (Pallet(r)) {
            r.LabelMarks = flags_.UseDmm920Option ? "BA" : "AO";
            r.DmmNotes = flags_.UseDmm920Option ? "705.10.2" : "705.8.10.3";
        }
    }

    // The package endorsement line; returns the package's destination text.
    std::string PackageEndorsement(Rec& r) const {
        const bool machinable = flags_.Machinable;
        const std::string rate = vxrt::Trim(r.RateCode.View());
        // These values stand for any package level without a case. For carrier-route packages d
        // also stays empty, which the caller receives as the destination and which makes LabelZip5
        // fall back to the record's ZIP Code.
        std::string d, line = "BAD BAD BAD BAD";
        switch (r.PackageLevel) {
            case 1: case 2: case 3: line = CarrierRouteEndorsement(r); break;
            case 4: d = tables_.GetDestinationPart2(r.FssSchemeNumber); line = "SCH 5-DIGIT " + d + FssSuffix(r, rate); break;
            case 5: d = tables_.GetDestinationPart2(r.FiveDigitSchemeNumber); line = "SCH 5-DIGIT " + d; break;
            case 6: d = r.Zip.Str(); line = "5-DIGIT " + d; break;
            case 7: d = tables_.GetDestinationPart2(r.ThreeDigitSchemeNumber); line = "SCH 3-DIGIT " + d; break;
            case 8: d = std::string(vxrt::Copy(r.Zip.View(), 1, 3)); line = "3-DIGIT " + d; break;
            case 9:
                d = GetAdcDestination(ctx_, r.Zip.View(), r.AdcNumber);
                line = (rate != "BMC" && machinable ? "ALL FOR ADC " : "ALL FOR NDC ") + d;
                break;
            case 11: {
                // A record without automation is still looked up as automation when its DMM
                // reference is one of the combined 705.9 or 705.10 ones, so DmmNotes must already
                // be set.
                const bool automation =
                    r.AutomationFlag || Contains(r.DmmNotes.View(), "705.9") || Contains(r.DmmNotes.View(), "705.10");
                std::string name;
                GetMixedAdcDestination(ctx_, r.EntryZip.View(), automation, 0, name, d);
                line = (rate != "MBMC" && machinable ? "MIXED ADC " : "MIXED NDC ") + d;
                break;
            }
            case 12: d = line = "FRN"; break;
            default: break;
        }
        r.EndorsementLine = line;
        if (r.PackageLevel >= 4 && r.PackageLevel <= 12 && r.PackageLevel != 10) r.SequenceType = 0;
        r.LabelZip5 = vxrt::Trim(d).empty() ? r.Zip.Str() : d;
        return d;
    }

    // The carrier-route suffixes FSSC, FSSB and FSSH are given only on pallets. The 3D, 5B and 3B
    // suffixes apply with or without one, and every other rate ends in FSSE, for instance 5D.
    std::string FssSuffix(const Rec& r, const std::string& rate) const {
        const bool pallet = Pallet(r);
        if (pallet && (rate == "CR" || rate == "CR2")) return "FSSC";
        if (pallet && (rate == "HD" || rate == "HD2")) return "FSSB";
        if (pallet && rate == "WS") return "FSSH";
        if (rate == "3D") return "FSSG";
        if (rate == "5B") return "FSSD";
        if (rate == "3B") return "FSSF";
        return "FSSE";
    }

    // The content line of the container label, with its content number.
    std::string Content(const Rec& r, std::int32_t& number) const {
        // Each test may replace the kind set before it, so the order is the priority. An
        // automation record in a level 12 container is A, becomes M as soon as any container of
        // the mailing is mixed, and P if the mailing is not machinable. Levels 22 and 23 have the
        // last word.
        const int container = r.ContainerLevel;
        const bool above = container > 7;
        std::string kind = "N";
        if (!above) kind = "C";
        if (above && r.AutomationFlag && !anyMixed_) kind = "A";
        if (above && anyMixed_) kind = "M";
        if (!flags_.Machinable) kind = "P";
        if (container == 22) kind = "A";
        if (container == 23) kind = "M";
        const std::string manual = !flags_.Automation && !flags_.Machinable ? "P" : " ";
        // Levels 22 and 23 share lookup level 19 and are told apart by kind, A for 22 and M for
        // 23.
        const int level = container == 22 || container == 23 ? 19 : container;
        std::string text;
        // The call fills both number and text. The number travels back through Label into the
        // barcode as the content ID, so the printed content line and the barcode come from the
        // same lookup.
        tables_.GetRateLevel("S", " ", "F", manual, kind, level, number, text, light_, Pallet(r));
        return text;
    }

    void Parts(Rec& r, std::int32_t destination) const {
        std::string name, zip, tag;
        tables_.GetDestinationParts(destination, name, zip, tag);
        r.LabelDestination = name;
        r.LabelZip = zip;
    }

    void SpecialParts(Rec& r, std::int32_t special) const {
        std::string name, zip, tag;
        tables_.GetSpecialDestination(special, name, zip, tag);
        r.LabelDestination = name;
        r.LabelZip = zip;
    }

    // Both results are two characters long, so the barcode keeps its length with or without tubs.
    std::string TubsEnding() const { return flags_.TubsOption || flags_.TubsForAllLevels ? "01" : "  "; }

    // `d` is the package destination from PackageEndorsement, `c` the content line and `cin` the
    // content ID text. Each case fills the level, destination, ZIP and text fields and leaves a
    // barcode base; the common end then writes content and barcode.
    void ContainerFields(Rec& r, const std::string& d, const std::string& c, const std::string& cin) const {
        const std::string zip = r.Zip.Str(), route = r.CarrierRoute.Str();
        const std::string zip3(vxrt::Copy(zip, 1, 3));
        const std::string zipBlanks = zip + "     ", zipRoute = zip + " " + route;
        const int pl = r.PackageLevel;
        const bool routePackage = pl >= 1 && pl <= 3, schemePackage = pl == 4 || pl == 5 || pl == 7;
        // This reads LabelZip at the moment of the call, not once at the start. In each case it
        // may be called only after Parts or SpecialParts has stored the new ZIP, or the barcode
        // would carry the previous one.
        auto dest = [&] { return vxrt::Trim(r.LabelZip.View()); };
        std::string base;
        bool withContent = true;
        switch (r.ContainerLevel) {
            case 0:
                r.ContainerRateLevel = "BAD";
                r.LabelDestination = "N/A";
                r.LabelZip = " ";
                r.LabelText = "N/A";
                withContent = false;
                break;
            case 1: case 2: case 3:
                r.ContainerRateLevel = "CRD";
                r.LabelZip = zip;
                r.LabelText = Padded10(route);
                base = zip + cin;
                // The route is appended to the content here, so withContent is switched off to
                // keep the common end from replacing it with the bare content line. The barcode is
                // still written, as base is not empty.
                r.LabelContent = c + " " + RouteLetterAndDigits(r);
                withContent = false;
                break;
            case 4: case 5:
                r.ContainerRateLevel = r.ContainerLevel == 4 ? "CR5S" : "M5DS";
                Parts(r, r.FiveDigitSchemeGroup);
                r.LabelText = Padded10(pl == 6 ? zipBlanks : zipRoute);
                base = dest() + cin;
                break;
            case 6: case 7:
                r.ContainerRateLevel = r.ContainerLevel == 6 ? "CR5" : "M5D";
                r.LabelZip = zip;
                r.LabelText = Padded10(r.ContainerLevel == 7 && pl == 6 ? zipBlanks : route);
                base = zip + cin;
                break;
            case 10:
                r.ContainerRateLevel = "5DGS";
                Parts(r, r.FiveDigitSchemeNumber);
                r.LabelText = Padded10(pl == 6 ? zipBlanks : routePackage ? zipRoute : dest() + "     ");
                base = dest() + cin;
                break;
            case 11: {
                r.ContainerRateLevel = "5DG";
                // A scheme package of level 5 labels the container with its scheme's code and
                // name; other packages use the record's ZIP Code and the destination set earlier.
                const std::string labelZip = pl == 5 ? d : zip;
                if (pl == 5) r.LabelDestination = tables_.GetDestinationPart1(r.FiveDigitSchemeNumber);
                r.LabelZip = labelZip;
                r.LabelText = Padded10(labelZip + "     ");
                base = labelZip + cin;
                break;
            }
            case 12: {
                r.ContainerRateLevel = "3DG";
                // Scheme packages take the prefix from their scheme code, others from the record's
                // ZIP Code. With a scheme code of 60614 the label ZIP is 606 and the barcode
                // starts with 60600, the two zeros filling it up to five digits.
                const std::string labelZip3 = schemePackage ? std::string(vxrt::Copy(d, 1, 3)) : zip3;
                r.LabelZip = labelZip3;
                r.LabelDestination = ZipShortName(labelZip3);
                r.LabelText = Padded10(schemePackage ? d : pl == 6 ? zip : zip3);
                base = labelZip3 + "00" + cin;
                break;
            }
            case 13:
                r.ContainerRateLevel = "SCF";
                if (tables_.IsSpecialScf(zip, "P")) SpecialParts(r, tables_.GetOverrideIndex(zip, "S", "P"));
                else Parts(r, r.ScfNumber);
                base = dest() + "00" + cin + TubsEnding();
                r.LabelZip = vxrt::PadRight(dest(), 6);
                r.LabelText = Padded10(schemePackage ? d : pl == 6 ? zip : routePackage ? zipRoute : zip3);
                break;
            case 15:
                r.ContainerRateLevel = Pallet(r) ? "ASF" : flags_.Machinable ? "ADC" : "NDC";
                Parts(r, Pallet(r) ? r.AsfNumber : r.AdcNumber);
                r.LabelText = Padded10(pl == 8 ? zip3 : d);
                base = CodeWithContentId(dest(), cin);
                break;
            case 16: {
                r.ContainerRateLevel = "NDC ";
                Parts(r, r.NdcNumber);
                // The table name may begin with ADC or MXD, and that word is swapped for NDC: "ADC
                // CHICAGO IL" becomes "NDC CHICAGO IL". `head` is a view into the field itself, so
                // it must be tested before the field is assigned.
                const std::string_view head = vxrt::Copy(r.LabelDestination.View(), 1, 4);
                if (head == "ADC " || head == "MXD ")
                    r.LabelDestination = "NDC " + std::string(vxrt::Copy(r.LabelDestination.View(), 5, 30));
                r.LabelText = Padded10(pl == 6 ? zip : pl == 8 ? zip3 : routePackage ? zipRoute : d);
                base = CodeWithContentId(dest(), cin) + TubsEnding();
                break;
            }
            case 17: {
                r.ContainerRateLevel = r.RateCode != "MBMC" && flags_.Machinable ? "MADC" : "MNDC";
                // A mixed container is looked up as automation even if this record is not, which
                // gives all records of the container the same answer for this flag.
                const bool automation = r.AutomationFlag || r.MixedFlag || Contains(r.DmmNotes.View(), "705.10");
                std::string name, labelZip;
                GetMixedAdcDestination(ctx_, r.EntryZip.View(), automation, 0, name, labelZip);
                r.LabelDestination = MixedAdcLabelName(name);
                r.LabelZip = labelZip;
                r.LabelText = Padded10(pl == 6 ? zip : pl == 8 ? zip3 : d);
                base = CodeWithContentId(dest(), cin);
                break;
            }
            case 18:
                r.ContainerRateLevel = "FRGN";
                r.LabelDestination = "N/A";
                r.LabelZip = "FRGN";
                r.LabelText = Padded10("FRGN");
                // No content is written and base stays empty, so the function returns before
                // touching the barcode. Levels 0 and 19 end the same way.
                withContent = false;
                break;
            case 19:
                r.ContainerRateLevel = "BAd";
                r.LabelDestination = "N/A";
                r.LabelZip = zip;
                r.LabelText = "N/A";
                withContent = false;
                break;
            case 22: case 23:
                r.ContainerRateLevel = r.ContainerLevel == 22 ? "FSS " : "FSF ";
                Parts(r, r.ContainerLevel == 22 ? r.FssSchemeNumber : r.FssFacilityNumber);
                r.LabelText = Padded10(dest() + "     ");
                base = dest() + cin;
                break;
            default: return;  // levels without a label of their own
        }
        if (withContent) r.LabelContent = c;
        // Without a base the barcode field keeps its earlier value; it is not cleared.
        if (base.empty()) return;
        // The SCF and NDC rows end their barcode base themselves.
        r.LabelCode = r.ContainerLevel == 13 || r.ContainerLevel == 16 ? base : base + "  ";
    }

    std::string ZipShortName(const std::string& zip3) const {
        return tables_.GetZip3DestinationName(vxrt::StrToIntSafe(zip3));
    }

    // For grouped records the endorsement follows the container instead of the package. It uses
    // the LabelZip and ContainerRateLevel that ContainerFields has just stored, so level 15 begins
    // with ASF, ADC or NDC as chosen there.
    void GroupOverride(Rec& r) const {
        if (!r.GroupFlag) return;
        const std::string zip = r.LabelZip.Str();
        switch (r.ContainerLevel) {
            case 10: r.EndorsementLine = "SCH 5-DIGIT " + zip; break;
            case 11: r.EndorsementLine = "5-DIGIT " + zip; break;
            case 12: r.EndorsementLine = "3-DIGIT " + zip; break;
            case 15: r.EndorsementLine = r.ContainerRateLevel.Str() + " " + zip; break;
            default: break;
        }
    }

    void PalletParts(Rec& r, std::int32_t destination) const {
        std::string name, zip, tag;
        tables_.GetDestinationParts(destination, name, zip, tag);
        r.PalletDestination = name;
        r.PalletZip = zip;
    }

    // A special destination of the level letter for Marketing Mail, else the default one.
    void PalletPartsOrSpecial(Rec& r, bool special, const char* level, std::int32_t destination) const {
        // The special lookup goes through an index found from the record's ZIP Code and the level
        // letter, S, A or O. The default destination number is ignored in that case.
        if (!special) return PalletParts(r, destination);
        std::string name, zip, tag;
        tables_.GetSpecialDestination(tables_.GetOverrideIndex(r.Zip.View(), level, "S"), name, zip, tag);
        r.PalletDestination = name;
        r.PalletZip = zip;
    }

    void PalletFields(Rec& r) const {
        // Pallet number 0 means the record is on no pallet, and its pallet fields are left as they
        // were.
        if (!flags_.MakePalletPlacards || r.PalletNumber == 0 || !sortRunning_) return;
        const std::int32_t level = PalletLookupLevel(r);
        std::string kind = "N";
        // PalletFlag wins over automation: it blocks kind A here and sets M on the next line.
        if (r.AutomationFlag && flags_.Machinable && !r.PalletFlag) kind = "A";
        if (r.PalletFlag) kind = "M";
        std::int32_t unused = 0;
        std::string content;
        tables_.GetRateLevel("S", flags_.LineIsNews ? "N" : "P", "F", " ", kind, level, unused, content, false, true);
        const std::string zip = r.Zip.Str(), zip3(vxrt::Copy(zip, 1, 3));
        switch (r.PalletLevel) {
            case 4: r.PalletRateLevel = "5DG"; PalletParts(r, r.FiveDigitSchemeGroup); break;
            case 6: case 11:
                r.PalletRateLevel = "5DG";
                // The name is borrowed from the container label, so this works only after
                // ContainerFields has run.
                r.PalletDestination = r.LabelDestination;
                r.PalletZip = zip;
                break;
            case 12:
                r.PalletRateLevel = "3DG";
                r.PalletDestination = ZipShortName(zip3);
                r.PalletZip = zip3;
                break;
            case 13:
                r.PalletRateLevel = "SCF";
                PalletPartsOrSpecial(r, tables_.IsSpecialScf(zip, "S"), "S", r.ScfNumber);
                break;
            case 15:
                r.PalletRateLevel = r.AutomationFlag || flags_.Machinable ? "AADC" : "ADC";
                PalletPartsOrSpecial(r, tables_.IsSpecialAdc(zip, "S"), "A", r.AdcNumber);
                break;
            case 16:
                r.PalletRateLevel = "OMX";
                PalletPartsOrSpecial(r, tables_.IsSpecialOmx(zip, "S"), "O", r.OmxNumber);
                break;
            case 17: {
                r.PalletRateLevel = "MADC";
                std::string name, labelZip;
                // The entry ZIP comes from the sort flags here, while the container label uses the
                // one on the record.
                GetMixedAdcDestination(ctx_, flags_.EntryZip.View(), r.AutomationFlag || flags_.Machinable, 1, name,
                                       labelZip);
                // Only a copy of the first three letters is put in capitals, so "Mxd Chicago" is
                // recognised and kept as written, while "Chicago" becomes "MXD Chicago". Without
                // the test the prefix could appear twice.
                std::string head(vxrt::Copy(name, 1, 3));
                for (char& ch : head) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                r.PalletDestination = head == "MXD" ? name : "MXD " + name;
                r.PalletZip = labelZip;
                break;
            }
            // Any other pallet level leaves before PalletContent is set, so the content looked up
            // above is dropped.
            default: return;
        }
        r.PalletContent = content;
    }

    // Members are initialised in the order declared here. The references must stay ahead of the
    // three constants, whose starting values are computed from the rules, flags and context. The
    // context must outlive the object, since nothing is copied from it except those constants.
    TVxPresortContext& ctx_;
    TVxRecordList& table_;
    TVxSortFlags& flags_;
    TVxPostalSortRules& rules_;
    const TVxPostalTables& tables_;
    const bool sortRunning_, beforeSwitch_, light_;
    bool anyMixed_ = false;
};

}  // namespace

void LabelMarketingFlats(TVxPresortContext& ctx) { FlatsRun(ctx).Run(); }
