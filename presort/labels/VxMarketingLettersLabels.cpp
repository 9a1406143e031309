// The label run of Marketing Mail letters.
#include <string>

#include "base/VxException.h"
#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/containers/VxLabelHelpers.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/VxSortFlags.h"
#include "presort/labels/VxMarketingLabelSteps.h"
#include "presort/labels/VxMarketingLabels.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Labels a sorted letter table in place. A first pass settles the automation and machinable flags
// of the whole table, and a second pass takes each group through entry level, rate, package texts
// and container texts. The steps pass data through the record itself, so their order in Label
// matters. When no sort is running, a snapshot taken before the first step gives the label texts
// back at the end.
class LettersRun {
public:
    explicit LettersRun(TVxPresortContext& ctx)
        : ctx_(ctx), table_(ctx.SortTable->Records), flags_(*ctx.OptionsList->CurrentSortFlags()),
          rules_(*ctx.SortRules), tables_(*ctx.PostalTables), sortRunning_(rules_.SequenceSplitFromSort),
          lightList_(flags_.PieceWeight <= rules_.MarketingLetterMaxWeight) {}

    void Run() {
        // Both flags are set again from their second copies, so the result does not depend on what
        // an earlier run left in them. This pass must be complete before labelling, because rates,
        // endorsements and label codes all read the flags.
        for (auto& r : table_) {
            r->AutomationFlag = r->SecondAutomationFlag;
            r->Machinable = r->SecondMachinable && !TooHeavyForMachines(*r);
        }
        Rec snapshot;
        // Writing i + 1 < size() also covers an empty table, where size() - 1 would wrap around to
        // a huge unsigned number. The last record is not labelled even when it is no end marker.
        // The snapshot is one buffer, refilled for each record.
        for (std::size_t i = 0; i + 1 < table_.size() && !IsEndMarker(*table_[i]); ++i) Label(*table_[i], snapshot);
        FinishLabelRun(ctx_, false);  // letter pallets carry no barcode
    }

private:
    // The list's piece weight is above what letter machines take: the list's
    // own weight record decides, the sorting flags' weight when the options
    // hold no weight record.
    bool TooHeavyForMachines(const Rec& r) const {
        const TVxWeightRecord* weight = ctx_.OptionsList->FindWeightRecord(r.ListNumber);
        // A weight equal to the limit is still machinable here and in the next test, since only a
        // greater weight counts as too heavy.
        if (!weight) return flags_.PieceWeight > rules_.LetterMaxWeight;
        // A weight record whose group is not this list's number does not count, and the letter
        // then stays machinable whatever its weight.
        return weight->WeightGroup == r.ListNumber && weight->PieceWeight > rules_.LetterMaxWeight;
    }

    void Label(Rec& r, Rec& snapshot) {
        // The copy must come before any step that writes to the record, since RestoreLabelTexts
        // takes the stored texts from it.
        CopySortTableRecord(r, snapshot);
        const TVxPostalSectionRecord& section = ListSectionOf(ctx_, r);
        AssignMarketingEntryLevel(ctx_, r, 'L');
        RateBlocks(r);
        PackageText(r);
        // Digits sort before 'X', so numeric ZIPs get their city line, while "XXXXX" itself gets
        // an empty text. This is only a default: ContainerFields replaces it for most levels with
        // a label, but levels 1, 2, 3, 6 and 11 keep it.
        if (r.Zip < "XXXXX") r.LabelDestination = CityText(tables_, r.Zip.View());
        else r.LabelDestination = "";
        DmmReference(r, section);
        // The returned destination text is needed again for the container labels of levels 15 and
        // 17, so this runs before ContainerFields.
        const std::string w = PackageEndorsement(r);
        std::int32_t number = 0;
        // Content fills `number` as well as returning the text, so it must be called before
        // ContentIdText turns the number into part of the label code.
        const std::string content = Content(r, section, number);
        ContainerFields(r, section, w, content, ContentIdText(number));
        // Needs the LabelZip and ContainerRateLevel that ContainerFields has just set, and
        // replaces the endorsement line written before it.
        GroupOverride(r);
        // Comes last so that the stored texts win over everything the steps above wrote, the group
        // override included.
        if (!sortRunning_) RestoreLabelTexts(r, snapshot, true);
    }

    bool Barcoded(const Rec& r) const { return r.AutomationFlag || r.Machinable; }

    // Saturation, high density and carrier route packages, and 5-digit ones as `fiveDigit`; empty: unchanged.
    static std::string RoutePackageRate(const Rec& r, const std::string& fiveDigit) {
        switch (r.PackageLevel) {
            case 1: return "WS";
            case 2: return HighDensityRate(r);
            case 3: return "CR";
            case 6: return fiveDigit;
            default: return {};
        }
    }

    // For container levels 10, 11, 12 and 14 the basic rate flag decides: a level 11 group gets
    // "MB" with the flag and "5B" without it.
    static std::string AutomationRate(const Rec& r) {
        switch (r.ContainerLevel) {
            case 0: case 6: case 8: return "BAD";
            case 1: return "WS";
            case 2: return HighDensityRate(r);
            case 3: return "CR";
            case 10: case 11: return r.BasicRateFlag ? "MB" : "5B";
            case 12: case 14: return r.BasicRateFlag ? "MB" : "3B";
            case 15: return "AB";
            case 17: return "MB";
            case 18: return "FRN";
            default: return {};
        }
    }

    static std::string MachinableRate(const Rec& r) {
        switch (r.ContainerLevel) {
            case 4: case 5: case 6: case 7: case 8: {
                const int package = r.PackageLevel;
                // An empty result leaves the earlier RateCode in place, because SetRate skips it.
                return package <= 3 || package == 6 ? "AD" : "";
            }
            case 11: case 12: case 14: case 17: return "MD";
            case 15: return "AD";
            case 13: case 19: return "BAD";
            case 18: return "FRN";
            default: return {};
        }
    }

    static std::string NonMachinableRate(const Rec& r) {
        switch (r.ContainerLevel) {
            case 4: case 5: case 6: case 7: case 8: return RoutePackageRate(r, "5D");
            case 10: case 11: return r.BasicRateFlag ? "MD" : "5D";
            case 12: return r.BasicRateFlag ? "MD" : "3D";
            case 13: case 14: return "BAD";
            case 15: return "AD";
            case 17: return "MD";
            case 18: return "FRN";
            case 19: return "BAd";
            default: return {};
        }
    }

    // Carrier-route and merged containers, whatever the flags.
    static std::string RouteContainerRate(const Rec& r) {
        switch (r.ContainerLevel) {
            case 1: return "WS";
            case 2: return HighDensityRate(r);
            case 3: return "CR";
            case 4: case 5: case 6: case 7: case 8: {
                const std::string rate = RoutePackageRate(r, "5D");
                return rate.empty() ? "BAD" : rate;
            }
            default: return "BAD";
        }
    }

    // An empty rate means that the table has no entry for the level, so the record keeps the code
    // it had.
    static void SetRate(Rec& r, const std::string& rate) {
        if (!rate.empty()) r.RateCode = rate;
    }

    // The first three blocks exclude one another through the two flags. A record with
    // AutomationFlag set but Machinable clear falls under the non-machinable rates, because the
    // automation block asks for both.
    void RateBlocks(Rec& r) const {
        if (r.AutomationFlag && r.Machinable) {
            SetRate(r, AutomationRate(r));
            r.LabelMarks = "AG";
        }
        if (!r.AutomationFlag && r.Machinable && r.ContainerLevel > 3) {
            SetRate(r, MachinableRate(r));
            r.LabelMarks = "AI";
        }
        if (!r.Machinable && r.ContainerLevel > 3) {
            SetRate(r, NonMachinableRate(r));
            r.LabelMarks = "AH";
        }
        // Replaces the code and the marks of the blocks above for container levels 0 to 9, so the
        // flag-based rates last only from level 10 up. A level 6 container with packages of level
        // 6 ends with "5D", whatever its flags; with packages of level 8 it ends with "BAD".
        if (r.ContainerLevel < 10) {
            r.RateCode = RouteContainerRate(r);
            r.LabelMarks = lightList_ ? "AY" : "AL";
        }
    }

    void PackageText(Rec& r) const {
        switch (r.PackageLevel) {
            case 1: case 2: case 3: r.RateLevel = "CRD"; break;
            case 6: r.RateLevel = "5DG"; break;
            case 7: r.RateLevel = "3DGS"; break;
            case 8: r.RateLevel = "3DG"; break;
            // Being machinable is enough for the AADC text; the automation flag is not needed.
            // PackageEndorsement uses the same test, which keeps the level text and the
            // endorsement line in step.
            case 9: r.RateLevel = Barcoded(r) ? "AADC" : "ADC"; break;
            case 11: r.RateLevel = Barcoded(r) ? "MAAD" : "MADC"; break;
            default: r.RateLevel = "BAD"; break;
        }
    }

    // The first matching section wins, so the order of the tests counts when a section has several
    // flags set. Without a match the reference is cleared. Container level 8 counts as above the
    // carrier route levels here, though Content still treats it as a route container.
    void DmmReference(Rec& r, const TVxPostalSectionRecord& section) const {
        const bool above = r.ContainerLevel > 7;
        std::string dmm;
        if (section.PostalRouteSection && !above) dmm = lightList_ ? "245.6.7" : "245.6.6";
        else if (section.NonMachinableSection && above && !r.AutomationFlag) dmm = "245.5.4";
        else if (section.MachinableSection && above && !r.AutomationFlag) dmm = "245.5.3";
        else if (section.AutoSection && r.AutomationFlag) dmm = "245.7.5";
        r.DmmNotes = dmm;
    }

    std::string MixedAdcZip(bool automation) const {
        std::string name, zip;
        // The mixed destination depends on the mailing's entry ZIP and not on the record, so
        // groups with the same `automation` value get the same ZIP. The name is not needed here.
        GetMixedAdcDestination(ctx_, flags_.EntryZip.View(), automation, 0, name, zip);
        return zip;
    }

    // The package endorsement line; returns the package's destination text.
    std::string PackageEndorsement(Rec& r) const {
        const bool barcoded = Barcoded(r);
        // The "BAD" line stays for package levels without a case, such as 0, 4, 5 and 10.
        std::string w, line = "BAD BAD BAD BAD";
        switch (r.PackageLevel) {
            case 1: case 2: case 3: line = CarrierRouteEndorsement(r); break;
            case 6: w = r.Zip.Str(); line = "5-DIGIT " + w; break;
            // The destination text comes from the record's 3-digit destination number, while level
            // 8 cuts it from the ZIP: 12345 gives "3-DIGIT 123".
            case 7: w = tables_.GetDestinationPart2(r.ThreeDigitDestinationNumber); line = "3-DIGIT " + w; break;
            case 8: w = std::string(vxrt::Copy(r.Zip.View(), 1, 3)); line = "3-DIGIT " + w; break;
            case 9:
                w = GetAdcDestination(ctx_, r.Zip.View(), r.AdcNumber);
                line = (barcoded ? "ALL FOR AADC " : "ALL FOR ADC ") + w;
                break;
            case 11: w = MixedAdcZip(barcoded); line = (barcoded ? "MIXED AADC " : "MIXED ADC ") + w; break;
            case 12: w = line = "FRN"; break;
            default: break;
        }
        r.EndorsementLine = line;
        // Of the levels 6 to 12 only 10 keeps its SequenceType. A rebuilt sort gets the stored
        // value back at the end of Label.
        if (r.PackageLevel >= 6 && r.PackageLevel <= 12 && r.PackageLevel != 10) r.SequenceType = 0;
        // Carrier route packages return no destination text, so their label ZIP is the record's
        // own; the others use the first five characters of the text.
        r.LabelZip5 = vxrt::Trim(w).empty() ? r.Zip.Str() : std::string(vxrt::Copy(w, 1, 5));
        return w;
    }

    std::string Content(const Rec& r, const TVxPostalSectionRecord& section, std::int32_t& number) const {
        std::string kind = "P";
        // Automation comes before the section flags. Without it, a machinable section gives "M" or
        // "N" by the mailing's flag, and any other section gives "P".
        if (r.AutomationFlag) kind = "A";
        else if (section.MachinableSection) kind = flags_.PostnetOnEcrLetters ? "M" : "N";
        const std::string route = r.ContainerLevel <= 8 ? "C" : "N";
        std::string text;
        tables_.GetRateLevel("S", " ", "L", kind, route, r.ContainerLevel, number, text, false, false);
        return text;
    }

    // Cases that end in break share the plain content text set after the switch; those that return
    // have set a content of their own or leave LabelContent as it was. LabelZip has to be set
    // before dest() is used, because the lambda reads the record at the time of the call.
    void ContainerFields(Rec& r, const TVxPostalSectionRecord& section, const std::string& w, const std::string& c,
                         const std::string& cin) const {
        const std::string zip = r.Zip.Str(), route = r.CarrierRoute.Str();
        const std::string zip3(vxrt::Copy(zip, 1, 3));
        // The ending follows the automation flag or the list section, not the record's Machinable
        // flag. Level 15 differs and chooses its ending by `barcoded`.
        const std::string ending = r.AutomationFlag || section.MachinableSection ? "01" : "07";
        const bool barcoded = Barcoded(r);
        const int pl = r.PackageLevel;
        auto dest = [&] { return vxrt::Trim(r.LabelZip.View()); };
        auto same = [&] { r.LabelTextCopy = r.LabelText; };
        switch (r.ContainerLevel) {
            case 0:
                r.ContainerRateLevel = "BAD";
                r.LabelZip = "     ";
                r.LabelDestination = "N/A";
                r.LabelText = Padded10("N/A");
                same();
                return;
            case 1: case 2: case 3: case 6:
                r.ContainerRateLevel = r.ContainerLevel == 6 ? "CR5" : "CRD";
                r.LabelZip = zip;
                r.LabelText = Padded10(route);
                same();
                // The code is built from the ZIP, the content id and a two-digit ending. Route
                // containers use "07" even for automation records.
                r.LabelCode = zip + cin + "07";
                r.LabelContent = r.ContainerLevel == 6 ? c : c + " " + RouteLetterAndDigits(r);
                return;
            case 8:
                r.ContainerRateLevel = "CR3";
                r.LabelZip = zip3;
                r.LabelDestination = ZipShortName(zip3);
                // A 5-digit ZIP, a blank and a 4-character route fill the ten places exactly:
                // "12345 C001".
                r.LabelText = Padded10(zip + " " + route);
                same();
                // "00" fills a 3-digit prefix up to the five places of a ZIP, so 123 becomes
                // "12300" before the content id.
                r.LabelCode = zip3 + "00" + cin + "07";
                break;
            case 10:
                r.ContainerRateLevel = "5DGS";
                r.LabelZip = tables_.GetDestinationPart2(r.FiveDigitSchemeNumber);
                r.LabelDestination = tables_.GetDestinationPart1(r.FiveDigitSchemeNumber);
                r.LabelText = r.LabelTextCopy = Padded10(zip);
                r.LabelCode = zip + cin + ending;
                break;
            case 11:
                r.ContainerRateLevel = "5DG";
                r.LabelZip = zip;
                r.LabelText = Padded10(zip);
                same();
                r.LabelCode = zip + cin + ending;
                break;
            case 12:
                r.ContainerRateLevel = "3DG";
                r.LabelZip = zip3;
                r.LabelDestination = r.AutomationFlag ? tables_.GetDestinationPart1(vxrt::StrToIntSafe(Zip3H(zip)))
                                                      : ZipShortName(zip3);
                // The first sort text shows the full ZIP for 5-digit packages, while the second
                // stays at the 3-digit prefix: with package level 6 and ZIP 12345 they are "12345"
                // and "123".
                r.LabelText = Padded10(pl == 6 ? zip : zip3);
                r.LabelTextCopy = Padded10(zip3);
                r.LabelCode = zip3 + "00" + cin + ending;
                break;
            case 14: {
                r.ContainerRateLevel = "3DGS";
                r.LabelZip = tables_.GetDestinationPart2(r.ThreeDigitDestinationNumber);
                r.LabelDestination = tables_.GetDestinationPart1(r.ThreeDigitDestinationNumber);
                // dest() returns the scheme's destination here, because LabelZip was filled two
                // statements earlier.
                r.LabelText = Padded10(pl == 8 ? zip3 : dest());
                same();
                r.LabelCode = CodeWithContentId(dest(), cin) + ending;
                const std::string t = tables_.GetDestinationPart3(r.ThreeDigitDestinationNumber);
                // A third part of "S" is shown as a blank; other values follow the content text as
                // they are.
                r.LabelContent = c + " " + (t == "S" ? std::string(" ") : t);
                return;
            }
            case 15: {
                r.ContainerRateLevel = barcoded ? "AADC" : "ADC";
                std::string name, code, tag;
                tables_.GetDestinationParts(r.AdcNumber, name, code, tag);
                r.LabelZip = code;
                r.LabelDestination = name;
                // Packages of level 6 and 8 show their own ZIP or prefix. The rest show "AA" or
                // "A" and the text from PackageEndorsement, cut to ten characters with the prefix
                // counted.
                r.LabelText = Padded10(pl == 6 ? zip : pl == 8 ? zip3 : (r.AutomationFlag ? "AA" : "A") + w);
                r.LabelTextCopy = Padded10(zip3);
                r.LabelCode = CodeWithContentId(dest(), cin) + (barcoded ? "01" : "07");
                // Replaces the line from PackageEndorsement whatever the package level, so a
                // 5-digit package in an automation container of this level carries the AADC line
                // instead of "5-DIGIT".
                if (r.AutomationFlag)
                    r.EndorsementLine = "ALL FOR AADC " + GetAdcDestination(ctx_, r.Zip.View(), r.AdcNumber);
                break;
            }
            case 17:
                r.ContainerRateLevel = barcoded ? "MAAD" : "MADC";
                // Must run before the label code is built, since it sets the LabelZip that dest()
                // reads.
                MixedAdcContainer(r, section, w);
                r.LabelCode = CodeWithContentId(dest(), cin) + ending;
                break;
            case 18:
                r.ContainerRateLevel = "FRGN";
                r.LabelZip = "FRGN";
                r.LabelDestination = "N/A";
                r.LabelText = "FRGN";
                return;
            case 19:
                r.ContainerRateLevel = "BAd";
                r.LabelZip = zip;
                r.LabelDestination = "N/A";
                r.LabelText = "N/A";
                return;
            default: return;  // levels without a label of their own
        }
        r.LabelContent = c;
    }

    void MixedAdcContainer(Rec& r, const TVxPostalSectionRecord& section, const std::string& w) const {
        const bool automation = r.AutomationFlag;
        std::string name, zip;
        GetMixedAdcDestination(ctx_, flags_.EntryZip.View(), Barcoded(r), 0, name, zip);
        r.LabelZip = zip;
        r.LabelDestination = MixedAdcLabelName(name);
        // Cleared so that the blank test further down can tell whether the package text was used;
        // a text left from before would otherwise suppress the fallback.
        r.LabelText = "";
        // Below package level 9 only levels 6, 7 and 8 supply a destination text, so in practice
        // this shows the package's own ZIP or scheme for non-machinable lists.
        if (!automation && section.NonMachinableSection && vxrt::Trim(r.CarrierRoute.View()).empty() &&
            r.PackageLevel < 9 && !vxrt::Trim(w).empty()) {
            r.LabelText = r.LabelTextCopy = Padded10(w);
        }
        if (vxrt::Trim(r.LabelText.View()).empty()) {
            r.LabelTextCopy =
                Padded10((automation ? "AA" : "A") + GetAdcDestination(ctx_, r.Zip.View(), r.AdcNumber));
            r.LabelText = r.LabelTextCopy;
            // A mixed package has no single ADC, so the text just built is replaced by the mixed
            // destination, with "MAAD" or "MAD" in front.
            if (r.PackageLevel == 11) {
                r.LabelTextCopy = Padded10((automation ? "MAAD" : "MAD") + MixedAdcZip(automation));
                r.LabelText = r.LabelTextCopy;
            }
        }
        if (automation) r.EndorsementLine = "MIXED AADC " + MixedAdcZip(true);
    }

    std::string Zip3H(const std::string& zip) const {
        try {
            return tables_.LookupZip3H(zip);
        } catch (const EConvertError&) {
            // A ZIP that is no number falls back on destination number 0, so the exception does
            // not end the run.
            return "0";
        }
    }

    std::string ZipShortName(const std::string& zip3) const {
        return tables_.GetZip3DestinationName(vxrt::StrToIntSafe(zip3));
    }

    // Applies to records with GroupFlag set and words the endorsement by container level instead
    // of package level. A level 15 group with LabelZip "123" and rate level "AADC" gets "AADC
    // 123".
    void GroupOverride(Rec& r) const {
        if (!r.GroupFlag) return;
        const std::string zip = r.LabelZip.Str();
        switch (r.ContainerLevel) {
            case 11: r.EndorsementLine = "5-DIGIT " + zip; break;
            case 12: case 14: r.EndorsementLine = "3-DIGIT " + zip; break;
            case 15: case 17: r.EndorsementLine = r.ContainerRateLevel.Str() + " " + zip; break;
            default: break;
        }
    }

    TVxPresortContext& ctx_;
    TVxRecordList& table_;
    TVxSortFlags& flags_;
    TVxPostalSortRules& rules_;
    const TVxPostalTables& tables_;
    // Both are computed from rules_ and flags_, which therefore have to be declared above them.
    const bool sortRunning_, lightList_;
};

}  // namespace

void LabelMarketingLetters(TVxPresortContext& ctx) { LettersRun(ctx).Run(); }
