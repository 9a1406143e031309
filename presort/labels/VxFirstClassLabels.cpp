// Label runs of First-Class Mail letters and flats.
#include "presort/labels/VxFirstClassLabels.h"

#include <cctype>
#include <memory>
#include <string>

#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxListSections.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/containers/VxLabelHelpers.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/VxSerialNumbers.h"

namespace {

using Rec = TVxPostalSortTableRec;

// A text shorter than width comes back unchanged, an empty one included; nothing is padded here.
std::string Cut(const std::string& text, std::size_t width) { return text.substr(0, width); }
// x followed by blanks, its first 10 characters.
std::string Pad(const std::string& text) { return Cut(text + std::string(10, ' '), 10); }
std::string Zip3(const Rec& r) { return std::string(r.Zip.View().substr(0, 3)); }
// Leading zeros vanish in the number, so "012" gives 12, and text that is no number gives 0.
int Zip3Number(const std::string& zip3) { return vxrt::StrToIntSafe(zip3); }
// The content line with a destination's tag: a tag "S" counts as one blank.
std::string WithTag(const std::string& content, const std::string& tag) { return content + " " + (tag == "S" ? " " : tag); }

// What the postal tables hold for one destination number. Labels and placards print Name as the
// destination and Code as the ZIP; Tag is used just for three-digit schemes, through WithTag.
struct Destination {
    std::string Name, Code, Tag;
};

// Marks every record of each run of equal `key` with `flag` := both sides seen.
template <class Key, class Sides, class Flag>
void MarkMixedGroups(TVxRecordList& table, Key key, Sides sides, Flag flag) {
    // Groups are runs of neighbours, so the table must already be ordered by the key: a number
    // that returns later starts a new group. Container numbers 1, 1, 2 with automation, other,
    // automation give true, true, false.
    std::size_t first = 0;
    while (first < table.size() && !IsEndMarker(*table[first])) {
        bool automation = false, other = false;
        std::size_t end = first;
        // The first record always equals itself, so end moves at least one step and the outer loop
        // cannot stall.
        for (; end < table.size() && !IsEndMarker(*table[end]) && key(*table[end]) == key(*table[first]); ++end)
            sides(*table[end], automation, other);
        // The flag is written for uniform groups too, which clears a value left from before.
        for (std::size_t k = first; k < end; ++k) flag(*table[k]) = automation && other;
        first = end;
    }
}

// The letter and flat runs share their frame; the rules of a step differ by shape.
class LabelRun {
public:
    // The run works on references into the context, so what it writes to flags, rules or records
    // is seen by everyone who shares them. The context and its lists must outlive the run.
    LabelRun(TVxPresortContext& ctx, bool flats)
        : ctx_(ctx), flags_(*ctx.OptionsList->CurrentSortFlags()), rules_(*ctx.SortRules), tables_(*ctx.PostalTables),
          table_(ctx.SortTable->Records), flats_(flats) {}

    // The order matters: Prepare settles the automation and mixed flags over the whole table,
    // ResidualPieces counts with them and takes pieces off pallets, and only then is each record
    // labelled up to the end marker. FinishLabelRun comes last, when the records carry their final
    // texts.
    void Run() {
        Prepare();
        if (!flats_) ResidualPieces();
        {
            // One scratch record serves the whole loop; LabelRecord refills it before Restore
            // reads it.
            Rec saved;
            for (auto& record : table_) {
                if (IsEndMarker(*record)) break;
                LabelRecord(*record, saved);
            }
        }
        FinishLabelRun(ctx_, true);
    }

private:
    // A destination code with the record's content identifier.
    std::string CodeWithCin(std::string_view code) const { return CodeWithContentId(code, ContentIdText(cin_)); }
    bool Machinable() const { return flags_.Machinable; }
    // The record is automation or the mailing machinable.
    bool AA(const Rec& r) const { return r.AutomationFlag || Machinable(); }

    Destination DestinationRecord(std::int32_t n) const {
        Destination d;
        tables_.GetDestinationParts(n, d.Name, d.Code, d.Tag);
        return d;
    }

    void Prepare() {
        for (auto& r : table_) {
            // The second set of flags becomes the working set before any grouping, because the
            // mixed flags, rate codes and label texts below read AutomationFlag, and the residual
            // count reads Machinable.
            r->AutomationFlag = r->SecondAutomationFlag;
            r->Machinable = r->SecondMachinable;
            if (flats_ && flags_.TubsForAllLevels && r->ContainerType == 0) r->ContainerType = 4;
        }
        const bool postnet = flags_.PostnetOnEcrLetters;
        // A carrier-route package counts on the side the option names.
        const auto routes = [postnet](const Rec& r, bool& automation, bool& other) {
            // The named side is added to the record's own side rather than replacing it. With
            // PostnetOnEcrLetters on, a single non-automation route package sets both sides and so
            // marks its container as mixed.
            const bool route = r.PackageLevel < 4;
            automation |= r.AutomationFlag || (postnet && route);
            other |= !r.AutomationFlag || (!postnet && route);
        };
        const auto plain = [](const Rec& r, bool& automation, bool& other) {
            automation |= r.AutomationFlag;
            other |= !r.AutomationFlag;
        };
        // Containers, packages and pallets are grouped in separate passes, each with a flag of its
        // own. The route rule applies to containers of both shapes and to flats packages; letter
        // packages and pallets go by the automation flag alone.
        MarkMixedGroups(table_, [](const Rec& r) { return r.ContainerNumber; }, routes, [](Rec& r) -> bool& { return r.MixedFlag; });
        const auto packages = [](const Rec& r) { return r.PackageNumber; };
        const auto second = [](Rec& r) -> bool& { return r.SecondMixedFlag; };
        if (flats_) MarkMixedGroups(table_, packages, routes, second);
        else MarkMixedGroups(table_, packages, plain, second);
        MarkMixedGroups(table_, [](const Rec& r) { return r.PalletNumber; }, plain, [](Rec& r) -> bool& { return r.PalletFlag; });
        mixedSeen_ = false;
        // Gathered over the whole table before the first label, since a mixed container anywhere
        // changes the content family of flats records that come earlier.
        for (const auto& r : table_) mixedSeen_ |= r->MixedFlag;
    }

    // A machinable mailing of 500 automation or non-automation pieces
    // beside fewer non-automation pieces: those travel as residual pieces,
    // off the pallets and without container labels.
    void ResidualPieces() {
        // Pieces are counted, not records. A non-machinable piece counts as such even when its
        // automation flag is set, so the three sums do not overlap.
        std::int64_t automation = 0, other = 0, nonMachinable = 0;
        bool weightsDiffer = false;
        for (const auto& r : table_) {
            if (IsEndMarker(*r)) break;
            const std::int64_t pieces = PieceCount(*r);
            if (!r->Machinable) nonMachinable += pieces;
            else if (r->AutomationFlag) automation += pieces;
            else other += pieces;
            // Weights are compared with the first record's, and differences count for Shape 1
            // alone; they decide which of the two residual flags is used.
            weightsDiffer |= r->PieceWeight != table_.front()->PieceWeight && rules_.Shape == 1;
        }
        // With 600 automation, 200 other and no non-machinable pieces the run goes on; with 400
        // and 300 neither side reaches 500 and it stops. Stopping here leaves both label flags as
        // the records brought them.
        if (!((other > 499 || automation > 499) && (nonMachinable > 0 || other > 0))) return;
        for (auto& r : table_) {
            if (IsEndMarker(*r)) break;
            // Both flags are cleared before the choice, so a record leaves this loop with at most
            // one of them set.
            r->LabelFlagA = r->LabelFlagB = false;
            // When the other pieces number 500 or more they keep their pallets, and the loop
            // merely clears the flags.
            if (r->AutomationFlag || !r->Machinable || other >= 500) continue;
            (weightsDiffer ? r->LabelFlagA : r->LabelFlagB) = true;
            ClearPallet(*r);
        }
    }

    // Pallet number 0 is what LabelRecord reads as "no pallet": it then skips the pallet marks and
    // the placard. The container's rate level and label ZIP are emptied along with the pallet
    // fields.
    static void ClearPallet(Rec& r) {
        r.PalletNumber = 0;
        r.PalletRateLevel = r.PalletZip = r.ContainerRateLevel = r.LabelZip = "";
    }

    // The steps feed each other. Endorsement sets destination_ and ContentLookup sets cin_ and
    // content_, all read by the container label; the container label sets LabelZip,
    // LabelDestination and ContainerRateLevel, which the placard and the group endorsement read
    // back. Moving a step earlier would make it use the previous record's values.
    void LabelRecord(Rec& r, Rec& saved) {
        // The copy is taken before any label step, but after ResidualPieces, so fields emptied
        // there are also empty in the copy.
        CopySortTableRecord(r, saved);
        section_ = ctx_.SectionList->Ensure(r.ListNumber);
        // Flats keep an entry code they already have; letters have theirs set again whenever the
        // entry level is a known one.
        if (!flats_ || r.EntryCode == 0) EntryCode(r);
        if (flats_) {
            FlatRateCode(r);
            // The flag is raised before the adjustment and stays raised in the shared sort flags
            // after the run. FlatRateLevel follows because it writes RateLevel for every package
            // level and so has the last word on it.
            flags_.LabelRateAdjust = true;
            rules_.AdjustFlatsRateLevel(r);
            FlatRateLevel(r);
        } else {
            RateCode(r);
            RateLevel(r);
        }
        LabelDestination(r);
        if (flats_) FlatDmmNotes(r);
        else DmmNotes(r);
        // Comes after the rate code and the notes, both of which may write LabelMarks, so that a
        // palletized record ends with the pallet marks.
        if (r.PalletNumber != 0) r.LabelMarks = flats_ ? "BS" : "BR";
        Endorsement(r);
        ContentLookup(r);
        if (flats_) FlatContainerLabel(r);
        else ContainerLabel(r);
        if (flags_.MakePalletPlacards && r.PalletNumber != 0) PalletPlacard(r);
        if (r.GroupFlag) GroupEndorsement(r);
        // ResidualPieces cleared these fields before the loop, but the container label has just
        // filled the rate level and ZIP again, so they are emptied a second time.
        if (r.LabelFlagA || r.LabelFlagB) {
            ClearPallet(r);
            r.LabelText = "";
        }
        if (!rules_.SequenceSplitFromSort) Restore(r, saved);
    }

    void EntryCode(Rec& r) const {
        // The test for empty comes first because an empty view has no character 0 to read. A blank
        // then falls to the default, which leaves EntryCode untouched.
        switch (flags_.EntryLevel.View().empty() ? ' ' : flags_.EntryLevel.View()[0]) {
        case 'D': r.EntryCode = 10; break;
        case 'S': r.EntryCode = 11; break;
        case 'A': r.EntryCode = 12; break;
        case 'B': r.EntryCode = 13; break;
        default: break;
        }
    }

    // Automation rates in a machinable mailing go by container level, and the basic-rate flag
    // lowers the five-digit and three-digit codes to "MB". Any other piece gets one code whatever
    // its container.
    void RateCode(Rec& r) const {
        if (r.AutomationFlag && Machinable()) {
            r.LabelMarks = "AA";
            switch (r.ContainerLevel) {
            case 0: case 1: case 2: case 3: case 6: case 8: r.RateCode = "BAD"; break;
            case 10: case 11: r.RateCode = r.BasicRateFlag ? "MB" : "5B"; break;
            case 12: case 14: r.RateCode = r.BasicRateFlag ? "MB" : "3B"; break;
            case 15: r.RateCode = "AB"; break;
            case 17: r.RateCode = "MB"; break;
            case 18: r.RateCode = "FRN"; break;
            default: break;
            }
        } else if (Machinable()) {
            // LabelFlagB is asked first, so it wins should a record carry both. After a residual
            // pass, B means equal weights and A differing ones.
            r.RateCode = r.LabelFlagB ? "SnP" : r.LabelFlagA ? "Res" : "Pre";
            r.LabelMarks = r.LabelFlagB ? "XX" : r.LabelFlagA ? "RS" : "AC";
        } else {
            r.RateCode = "Pre";
            r.LabelMarks = "AB";
        }
    }

    // Automation pieces of a machinable mailing are rated by their package level, the rest by
    // their container level; the same number can therefore mean different codes in the two
    // switches.
    void FlatRateCode(Rec& r) const {
        if (r.AutomationFlag && Machinable()) {
            r.LabelMarks = flags_.UseGroupsInTubs ? "BH" : "AD";
            switch (r.PackageLevel) {
            case 4: case 5: r.RateCode = "5B"; break;
            // Package level 6 yields "5B", or "MB" when the basic-rate flag is set; levels 4 and 5
            // ignore that flag.
            case 6: r.RateCode = r.BasicRateFlag ? "MB" : "5B"; break;
            case 7: case 8: r.RateCode = r.BasicRateFlag ? "MB" : "3B"; break;
            case 9: r.RateCode = "AB"; break;
            case 11: r.RateCode = "MB"; break;
            case 12: r.RateCode = "FRN"; break;
            default: r.RateCode = "BAD"; break;
            }
            return;
        }
        r.LabelMarks = "AE";
        switch (r.ContainerLevel) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 13: case 22: r.RateCode = "BAD"; break;
        case 10: case 11: case 12: case 14: case 15: case 17: r.RateCode = "Pre"; break;
        case 18: r.RateCode = "FRN"; break;
        case 19: r.RateCode = "Bad"; break;
        default: break;
        }
    }

    void FlatRateLevel(Rec& r) const {
        const bool groups = flags_.UseGroupsInTubs;
        switch (r.PackageLevel) {
        case 5: r.RateLevel = "5DGS"; break;
        case 6: r.RateLevel = "5DG"; break;
        case 7: r.RateLevel = "3DGS"; break;
        case 8: r.RateLevel = "3DG"; break;
        // With groups in tubs, levels 9 and 11 are each named one step finer: "3DG" instead of
        // "ADC", and "ADC" instead of "MADC".
        case 9: r.RateLevel = groups ? "3DG" : "ADC"; break;
        case 11: r.RateLevel = groups ? "ADC" : "MADC"; break;
        default: r.RateLevel = "BAD"; break;
        }
    }

    void LabelDestination(Rec& r) const {
        // The comparison goes by characters: digits sort before X, so "12345" passes, while a code
        // such as "ZZZZZ" gets no destination. An empty ZIP also sorts first and is looked up.
        if (!(r.Zip.View() < std::string_view("XXXXX"))) {
            r.LabelDestination = "";
            return;
        }
        // This is a first value that many container levels replace later. Level 11 often keeps it,
        // and the placards of that level then print it, so the step must stay ahead of the
        // container label.
        const std::string key = flats_ && r.ContainerLevel == 10 ? DestinationRecord(r.FiveDigitSchemeNumber).Code
                                                                  : std::string(r.Zip.View());
        r.LabelDestination = Cut(tables_.GetText32ByIndex(key), 30);
    }

    void FlatDmmNotes(Rec& r) const {
        std::string notes;
        if (section_.AutoSection && section_.MachinableSection) {
            notes = flags_.UseDmm950 ? "705.9.1 705.11.1 " : "705.9.1 ";
            r.LabelMarks = "AW";
        } else if (section_.MachinableSection) {
            notes = "235.7.5 ";
        } else if (section_.AutoSection) {
            notes = flags_.UseGroupsInTubs ? "235.8.6 " : "235.8.5 ";
        }
        if (flags_.MakePalletPlacards) notes += "705.8.10.1 ";
        r.DmmNotes = Cut(notes, 30);
    }

    void RateLevel(Rec& r) const {
        switch (r.PackageLevel) {
        case 6: r.RateLevel = "5DG"; break;
        case 7: r.RateLevel = "3DGS"; break;
        case 8: r.RateLevel = "3DG"; break;
        // AA is also true for a non-automation piece in a machinable mailing, so such a piece gets
        // "AADC" here.
        case 9: r.RateLevel = AA(r) ? "AADC" : "ADC"; break;
        case 11: r.RateLevel = AA(r) ? "MAAD" : "MADC"; break;
        default: r.RateLevel = "BAD"; break;
        }
    }

    void DmmNotes(Rec& r) const {
        std::string notes;
        // The first match decides: a section with both automation and machinable pieces is settled
        // before the non-machinable test is asked.
        if (section_.AutoSection && section_.MachinableSection) notes = flags_.UseDmm950 ? "705.9.1705.11.1" : "705.9.1";
        else if (section_.NonMachinableSection) notes = "235.5.3";
        else if (section_.MachinableSection) notes = "235.5.2";
        else if (section_.AutoSection) notes = "235.6.5";
        if (flags_.MakePalletPlacards) notes += "705.8.10.1";
        r.DmmNotes = Cut(notes, 30);
    }

    void Endorsement(Rec& r) {
        std::string line = "BAD BAD BAD BAD";
        // Cleared for each record, because the route levels do not set it and would otherwise keep
        // the previous record's destination.
        destination_.clear();
        const std::string route(r.CarrierRoute.View());
        // Route "C012" becomes "C 012". The size test is needed because taking characters from
        // position 1 of an empty text throws.
        const std::string routeText = Cut(route, 1) + " " + (route.size() > 1 ? route.substr(1, 3) : "");
        const std::string zip(r.Zip.View());
        bool sequenced = true;
        switch (r.PackageLevel) {
        case 1: line = "ECRWSS**" + routeText; sequenced = false; break;
        case 2: line = "ECRWSH**" + routeText; sequenced = false; break;
        case 3: line = "ECRLOT**" + routeText; sequenced = false; break;
        case 4:
            // Letters have no scheme at levels 4 and 5: the line stays "BAD BAD BAD BAD" and
            // SequenceType is kept.
            if (!flats_) {
                sequenced = false;
                break;
            }
            destination_ = DestinationRecord(r.FssSchemeNumber).Code;
            line = "SCH 5-DIGIT " + destination_ + " FSS";
            break;
        case 5:
            if (!flats_) {
                sequenced = false;
                break;
            }
            destination_ = DestinationRecord(r.FiveDigitSchemeNumber).Code;
            line = "SCH 5-DIGIT " + destination_;
            break;
        case 6: line = "5-DIGIT " + zip; destination_ = zip; break;
        case 7:
            if (flats_) {
                destination_ = DestinationRecord(r.ThreeDigitSchemeNumber).Code;
                line = "SCH 3-DIGIT " + destination_;
            } else {
                destination_ = tables_.GetDestinationPart2(r.ThreeDigitDestinationNumber);
                line = "3-DIGIT " + destination_;
            }
            break;
        case 8: destination_ = Zip3(r); line = "3-DIGIT " + destination_; break;
        case 9:
            destination_ = GetAdcDestination(ctx_, r.Zip.View(), r.AdcNumber);
            line = (!flats_ && AA(r) ? "ALL FOR AADC " : "ALL FOR ADC ") + destination_;
            break;
        case 11: {
            std::string name;
            if (flats_) {
                // Flats start from the record's own entry ZIP and automation flag, letters from
                // the entry ZIP of the mailing and from AA, so letters of one run share their
                // starting ZIP.
                GetMixedAdcDestination(ctx_, r.EntryZip.View(), r.AutomationFlag, 0, name, destination_);
                line = (r.RateCode.View() != "MBMC" && Machinable() ? "MIXED ADC " : "MIXED NDC ") + destination_;
            } else {
                GetMixedAdcDestination(ctx_, flags_.EntryZip.View(), AA(r), 0, name, destination_);
                line = (AA(r) ? "MIXED AADC " : "MIXED ADC ") + destination_;
            }
            break;
        }
        case 12: line = destination_ = "FRN"; break;
        default: sequenced = false; break;
        }
        // Route packages, letter levels 4 and 5 and unlisted levels keep their SequenceType; the
        // rest are reset to 0.
        if (sequenced) r.SequenceType = 0;
        r.EndorsementLine = Cut(line, 25);
        // Levels that set no destination fall back to the record's ZIP. The container labels read
        // destination_ afterwards, so they get a usable text for route packages too.
        if (vxrt::Trim(destination_).empty()) destination_ = zip;
        r.LabelZip5 = Cut(destination_, 5);
    }

    // A flats lookup of Kind "P" finds nothing: its content line stays one blank, its identifier 0.
    void ContentLookup(const Rec& r) {
        // Both results start from fixed values, so nothing of the previous record's content shows
        // up when a lookup finds no entry.
        cin_ = 0;
        content_ = " ";
        if (!flats_) {
            const char* kind = r.AutomationFlag && Machinable() ? "A" : Machinable() ? "M" : "P";
            tables_.GetRateLevel("F", " ", "L", kind, "N", r.ContainerLevel, cin_, content_, false, false);
            return;
        }
        const char* kind = !flags_.Automation && !Machinable() ? "P" : " ";
        const char* family = "N";
        // The later tests override the earlier ones. At level 12 an automation record gets "A",
        // but "M" if any container of the table is mixed, and "P" if the mailing is not
        // machinable. Levels up to 7 stay "N" in a machinable mailing.
        if (r.ContainerLevel > 7 && r.AutomationFlag && !mixedSeen_) family = "A";
        if (r.ContainerLevel > 7 && mixedSeen_) family = "M";
        if (!Machinable()) family = "P";
        // The weight test is strict: a piece exactly at the six-ounce break is not passed as
        // lighter.
        tables_.GetRateLevel("F", " ", "F", kind, family, r.ContainerLevel, cin_, content_,
                             flags_.PieceWeight < rules_.SixOunceBreak, false);
    }

    // "01" when the condition holds, else "07".
    static const char* Suffix(bool condition) { return condition ? "01" : "07"; }

    void ContainerLabel(Rec& r) const {
        const std::string zip(r.Zip.View()), zip3 = Zip3(r), cin = ContentIdText(cin_);
        // Automation or a machinable section is enough for "01" at levels 10 to 14; the ADC labels
        // test more narrowly.
        const char* s1 = Suffix(r.AutomationFlag || section_.MachinableSection);
        switch (r.ContainerLevel) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
            r.ContainerRateLevel = "BAD";
            r.LabelZip = "     ";
            r.LabelDestination = "N/A";
            r.LabelText = r.LabelTextCopy = "N/A       ";
            break;
        case 10: {
            const Destination d = DestinationRecord(r.FiveDigitSchemeNumber);
            r.ContainerRateLevel = "5DGS";
            r.LabelZip = d.Code;
            r.LabelDestination = d.Name;
            r.LabelText = r.LabelTextCopy = Pad(zip);
            r.LabelCode = zip + cin + s1;
            r.LabelContent = content_;
            break;
        }
        case 11:
            r.ContainerRateLevel = "5DG";
            r.LabelZip = zip;
            // A five-digit ZIP and five blanks make up the ten characters that Pad gives
            // elsewhere. LabelDestination is not set at this level and keeps the value of the
            // earlier step.
            r.LabelText = r.LabelTextCopy = zip + "     ";
            r.LabelCode = zip + cin + s1;
            r.LabelContent = content_;
            break;
        case 12:
            r.ContainerRateLevel = "3DG";
            r.LabelZip = zip3;
            // Automation pieces of a machinable mailing take the name of the destination the ZIP
            // leads to, others the name of the plain three-digit area. A lookup text that is no
            // number leads to destination 0.
            r.LabelDestination = r.AutomationFlag && Machinable()
                                     ? DestinationRecord(vxrt::StrToIntSafe(tables_.LookupZip3H(r.Zip.View()))).Name
                                     : tables_.GetZip3DestinationName(Zip3Number(zip3));
            // For ZIP 12345 in a five-digit package the text is "12345" and the copy "123", both
            // filled to ten characters.
            r.LabelText = Pad(r.PackageLevel == 6 ? zip : zip3);
            r.LabelTextCopy = Pad(zip3);
            // Two zeros bring the three-digit prefix to the five places of a ZIP, so 123 is coded
            // as 12300.
            r.LabelCode = zip3 + "00" + cin + s1;
            r.LabelContent = content_;
            break;
        case 14: {
            const Destination d = DestinationRecord(r.ThreeDigitDestinationNumber);
            r.ContainerRateLevel = "3DGS";
            r.LabelZip = d.Code;
            r.LabelDestination = d.Name;
            r.LabelText = r.LabelTextCopy = Pad(r.PackageLevel == 8 ? zip3 : d.Code);
            // LabelZip is read back from the record, so it must be set before the code is built.
            r.LabelCode = CodeWithCin(r.LabelZip.View()) + s1;
            r.LabelContent = WithTag(content_, d.Tag);
            break;
        }
        case 15: AdcLabel(r); break;
        case 17: MixedAdcLabel(r); break;
        case 18:
            r.ContainerRateLevel = r.LabelZip = "FRGN";
            r.LabelDestination = "N/A";
            r.LabelText = "FRGN";
            break;
        case 19:
            r.ContainerRateLevel = "BAd";
            r.LabelZip = zip;
            r.LabelDestination = r.LabelText = "N/A";
            break;
        default: break;
        }
    }

    // The mixed-ADC destination of a flats record: its own entry ZIP.
    void FlatMixedAdc(const Rec& r, int mode, std::string& name, std::string& zipLine) const {
        // A non-automation record in a mixed container is looked up as automation. Mode is 0 for
        // container labels and 1 for placards.
        GetMixedAdcDestination(ctx_, r.EntryZip.View(), r.AutomationFlag || r.MixedFlag, mode, name, zipLine);
    }
    std::string FlatMixedAdcLevel(const Rec& r) const { return r.RateCode.View() != "MBMC" && Machinable() ? "MADC" : "MNDC"; }

    void FlatContainerLabel(Rec& r) const {
        const std::string zip(r.Zip.View()), zip3 = Zip3(r), cin = ContentIdText(cin_);
        const std::uint8_t package = r.PackageLevel;
        const bool groups = flags_.UseGroupsInTubs;
        switch (r.ContainerLevel) {
        case 0:
            r.ContainerRateLevel = "BAD";
            r.LabelZip = " ";
            r.LabelDestination = r.LabelText = "N/A";
            break;
        case 10: {
            const Destination d = DestinationRecord(r.FiveDigitSchemeNumber);
            // The later tests win: scheme code first, then the ZIP, then ZIP and carrier route.
            // "12345 C012" fills the ten characters exactly.
            std::string text = d.Code + "     ";
            if (package == 6 || groups) text = zip + "     ";
            if (package >= 1 && package <= 3) text = zip + " " + std::string(r.CarrierRoute.View());
            r.ContainerRateLevel = "5DGS";
            r.LabelZip = d.Code;
            r.LabelDestination = d.Name;
            r.LabelText = Cut(text, 10);
            // Flats codes end in two blanks where letter codes carry "01" or "07".
            r.LabelCode = d.Code + cin + "  ";
            r.LabelContent = content_;
            break;
        }
        case 11:
            r.ContainerRateLevel = "5DG";
            // A scheme package puts the scheme's code on the container. Other packages use their
            // own ZIP and keep the destination found by LabelDestination.
            if (package == 5) {
                const Destination d = DestinationRecord(r.FiveDigitSchemeNumber);
                r.LabelZip = d.Code;
                r.LabelDestination = d.Name;
            } else {
                r.LabelZip = zip;
            }
            r.LabelText = Pad(zip);
            r.LabelCode = std::string(r.LabelZip.View()) + cin + "  ";
            r.LabelContent = content_;
            break;
        case 12: {
            std::string text = zip3;
            if (package == 5 || package == 6) text = zip;
            // For package level 7 destination_ holds the scheme code found by Endorsement. The
            // label ZIP follows it, and the destination name and label code are then built from
            // that ZIP.
            if (package == 7) text = destination_;
            r.ContainerRateLevel = "3DG";
            r.LabelZip = package == 7 ? Cut(destination_, 3) : zip3;
            r.LabelDestination = tables_.GetZip3DestinationName(Zip3Number(std::string(r.LabelZip.View())));
            r.LabelText = Pad(text);
            r.LabelCode = Cut(std::string(r.LabelZip.View()), 3) + "00" + cin + "  ";
            r.LabelContent = content_;
            break;
        }
        case 15: {
            const Destination d = DestinationRecord(r.AdcNumber);
            // The text starts as the endorsement destination and the tests below replace it in
            // turn. Package level 9 comes last, so it shows "A" and the ADC even when groups are
            // used.
            std::string text = destination_;
            if (package == 5) text = zip;
            if (package == 8 || groups) text = zip3;
            if (package == 9) text = "A" + GetAdcDestination(ctx_, r.Zip.View(), r.AdcNumber);
            r.ContainerRateLevel = Machinable() ? "ADC" : "NDC";
            r.LabelZip = d.Code;
            r.LabelDestination = d.Name;
            r.LabelText = Pad(text);
            r.LabelCode = CodeWithCin(d.Code) + "  ";
            r.LabelContent = content_;
            break;
        }
        case 17: {
            std::string name, zipLine;
            FlatMixedAdc(r, 0, name, zipLine);
            std::string text = destination_;
            if (package == 5 || package == 6) text = zip;
            if (package == 8) text = zip3;
            // Here groups are tested last, together with level 9, so with groups in tubs the ADC
            // text replaces the ZIP chosen for levels 5, 6 and 8.
            if (package == 9 || groups) text = "A" + GetAdcDestination(ctx_, r.Zip.View(), r.AdcNumber);
            r.ContainerRateLevel = FlatMixedAdcLevel(r);
            r.LabelZip = zipLine;
            r.LabelDestination = MixedAdcLabelName(name);
            r.LabelText = Pad(text);
            r.LabelCode = CodeWithCin(r.LabelZip.View()) + "  ";
            r.LabelContent = content_;
            break;
        }
        case 18:
            r.ContainerRateLevel = r.LabelZip = "FRGN";
            r.LabelDestination = "N/A";
            r.LabelText = Pad("FRGN");
            break;
        case 19:
            r.ContainerRateLevel = "BAd";
            r.LabelZip = zip;
            r.LabelDestination = r.LabelText = "N/A";
            break;
        default: break;
        }
    }

    void AdcLabel(Rec& r) const {
        const Destination d = DestinationRecord(r.AdcNumber);
        const std::string adc = GetAdcDestination(ctx_, r.Zip.View(), r.AdcNumber);
        r.ContainerRateLevel = AA(r) ? "AADC" : "ADC";
        r.LabelZip = d.Code;
        r.LabelDestination = d.Name;
        // The prefix tells automated from plain ADC: destination 123 gives "AA123" or "A123".
        // Five-digit and three-digit packages then replace it with their own ZIP or prefix.
        std::string text = Pad((AA(r) ? "AA" : "A") + destination_);
        if (r.PackageLevel == 6) text = Pad(std::string(r.Zip.View()));
        if (r.PackageLevel == 8) text = Pad(Zip3(r));
        r.LabelText = text;
        r.LabelTextCopy = Pad(Zip3(r));
        // Both conditions are required here, so a non-automation piece gets "07" even when AA is
        // true for it.
        r.LabelCode = CodeWithCin(d.Code) + Suffix(r.AutomationFlag && Machinable());
        r.LabelContent = content_;
        // Replaces the line Endorsement wrote, whatever the package level, so a five-digit package
        // in an AADC container also reads "ALL FOR AADC".
        if (AA(r)) r.EndorsementLine = Cut("ALL FOR AADC " + adc, 25);
    }

    void MixedAdcLabel(Rec& r) const {
        std::string name, zipLine;
        GetMixedAdcDestination(ctx_, flags_.EntryZip.View(), AA(r), 0, name, zipLine);
        r.ContainerRateLevel = AA(r) ? "MAAD" : "MADC";
        r.LabelZip = zipLine;
        r.LabelDestination = MixedAdcLabelName(name);
        std::string text;
        // Manual pieces of a non-machinable section, without a carrier route and below package
        // level 9, show their own destination; the rest fall through to the ADC text.
        if (!r.AutomationFlag && section_.NonMachinableSection && vxrt::Trim(r.CarrierRoute.View()).empty() &&
            r.PackageLevel < 9)
            text = Pad(destination_);
        // Pad returns ten characters even for a blank destination, so an empty text can only mean
        // that the case above did not apply.
        if (text.empty()) {
            const std::string adc = GetAdcDestination(ctx_, r.Zip.View(), r.AdcNumber);
            text = Pad((AA(r) ? "AA" : "A") + adc);
            // Level 11 packages have no single ADC, so the text names the mixed destination
            // instead, such as "MAAD" followed by its ZIP.
            if (r.PackageLevel == 11) text = Pad((AA(r) ? "MAAD" : "MAD") + zipLine);
        }
        r.LabelText = r.LabelTextCopy = text;
        r.LabelCode = CodeWithCin(r.LabelZip.View()) + Suffix(r.AutomationFlag && section_.MachinableSection);
        r.LabelContent = content_;
        if (AA(r)) r.EndorsementLine = Cut("MIXED AADC " + zipLine, 25);
    }

    void PalletPlacard(Rec& r) const {
        // A mixed pallet comes first, whatever the record itself is. After it, automation and
        // other pieces of a machinable mailing get "A" and "N", and a mailing that is not
        // machinable gets "P".
        const char* family = r.PalletFlag                               ? "M"
                             : r.AutomationFlag && Machinable()          ? "A"
                             : Machinable() && !r.AutomationFlag         ? "N"
                                                                         : "P";
        const std::int32_t level = PalletLookupLevel(r);
        std::int32_t unused = 0;
        std::string content = " ";
        // A flats mailing that is neither automation nor machinable skips the lookup and prints a
        // blank content line.
        const bool noContent = flats_ && !flags_.Automation && !Machinable();
        if (!noContent) tables_.GetRateLevel("F", " ", flats_ ? "F" : "L", family, family, level, unused, content, false, true);
        if (flats_) FlatPlacard(r, content);
        else LetterPlacard(r, content);
    }

    void FlatPlacard(Rec& r, const std::string& content) const {
        Destination d;
        switch (r.PalletLevel) {
        case 0: Placard(r, "BAD", " ", "N/A", std::string(r.PalletContent.View())); break;
        case 10:
            d = DestinationRecord(r.FiveDigitSchemeNumber);
            // The destination comes from the container label, not from d, so this text depends on
            // FlatContainerLabel having run for the record.
            Placard(r, "5DGS", d.Code, std::string(r.LabelDestination.View()), content);
            break;
        case 11: Placard(r, "5DG", std::string(r.Zip.View()), std::string(r.LabelDestination.View()), content); break;
        // Flats pallets of level 12 are marked "SCF" although they use the three-digit ZIP and
        // name; letters mark the same level "3DG".
        case 12: Placard(r, "SCF", Zip3(r), tables_.GetZip3DestinationName(Zip3Number(Zip3(r))), content); break;
        case 13: d = DestinationRecord(r.ScfNumber); Placard(r, "SCF", d.Code, d.Name, content); break;
        case 15:
            d = DestinationRecord(r.AdcNumber);
            Placard(r, Machinable() ? "ADC" : "NDC", d.Code, d.Name, content);
            break;
        case 16: d = DestinationRecord(r.OmxNumber); Placard(r, "OMX", d.Code, d.Name, content); break;
        case 17: {
            std::string name, zipLine;
            FlatMixedAdc(r, 1, name, zipLine);
            Placard(r, FlatMixedAdcLevel(r), zipLine, PalletMxdName(name), content);
            break;
        }
        case 18: Placard(r, "FRGN", "FRGN", "N/A", std::string(r.PalletContent.View())); break;
        case 19: Placard(r, "BAd", std::string(r.Zip.View()), "N/A", std::string(r.PalletContent.View())); break;
        default: break;
        }
    }

    void LetterPlacard(Rec& r, const std::string& content) const {
        Destination d;
        switch (r.PalletLevel) {
        case 10: d = DestinationRecord(r.FiveDigitSchemeNumber); Placard(r, "5DG", d.Code, d.Name, content); break;
        case 11: Placard(r, "5DG", std::string(r.Zip.View()), std::string(r.LabelDestination.View()), content); break;
        case 12: Placard(r, "3DG", Zip3(r), tables_.GetZip3DestinationName(Zip3Number(Zip3(r))), content); break;
        case 13: d = DestinationRecord(r.ScfNumber); Placard(r, "SCF", d.Code, d.Name, content); break;
        case 14:
            d = DestinationRecord(r.ThreeDigitDestinationNumber);
            // The tag is added as on the container label of level 14: a content of "X" with tag
            // "S" becomes X and two blanks.
            Placard(r, "3DG", d.Code, d.Name, WithTag(content, d.Tag));
            break;
        case 15: d = DestinationRecord(r.AdcNumber); Placard(r, AA(r) ? "AADC" : "ADC", d.Code, d.Name, content); break;
        case 16: d = DestinationRecord(r.OmxNumber); Placard(r, "OMX", d.Code, d.Name, content); break;
        case 17: {
            std::string name, zipLine;
            GetMixedAdcDestination(ctx_, flags_.EntryZip.View(), AA(r), 1, name, zipLine);
            Placard(r, "MADC", zipLine, PalletMxdName(name), content);
            break;
        }
        // A letter pallet level without a case keeps the pallet texts the record already has.
        default: break;
        }
    }

    static void Placard(Rec& r, const std::string& level, const std::string& zip, const std::string& destination,
                        const std::string& content) {
        r.PalletRateLevel = level;
        r.PalletZip = zip;
        r.PalletDestination = destination;
        r.PalletContent = content;
    }

    // Replaces the endorsement with the container's destination, so it must follow the container
    // label, which supplies LabelZip and ContainerRateLevel. Levels without a case keep their
    // line.
    void GroupEndorsement(Rec& r) const {
        const std::string zip(r.LabelZip.View());
        if (flats_) {
            switch (r.ContainerLevel) {
            // The widths leave room for a five-digit ZIP: "SCH 5-DIGIT 12345" has 17 of 18
            // characters and "5-DIGIT 12345" 13 of 14.
            case 10: r.EndorsementLine = Cut("SCH 5-DIGIT " + zip, 18); break;
            case 11: r.EndorsementLine = Cut("5-DIGIT " + zip, 14); break;
            case 12: r.EndorsementLine = Cut("3-DIGIT " + zip, 14); break;
            // The level and its blank take at most six places, so "ADC" with ZIP 12345 gives "ADC
            // 12345".
            case 15: r.EndorsementLine = Cut(Cut(std::string(r.ContainerRateLevel.View()) + " ", 6) + zip, 12); break;
            default: break;
            }
            return;
        }
        switch (r.ContainerLevel) {
        case 11: r.EndorsementLine = Cut("5-DIGIT " + zip, 14); break;
        case 12: case 14: r.EndorsementLine = Cut("3-DIGIT " + zip, 14); break;
        case 15: case 17: r.EndorsementLine = Cut(Cut(std::string(r.ContainerRateLevel.View()) + " ", 6) + zip, 12); break;
        default: break;
        }
    }

    // Without the split at sequence boundaries from the sort, the label texts stay those the record came with.
    static void Restore(Rec& r, const Rec& saved) {
        // RateCode, LabelMarks, LabelCode and EntryCode are not among the fields put back, so
        // their new values stay. A new label text that should follow the sort's own texts has to
        // be added here.
        r.RateLevel = saved.RateLevel;
        r.ContainerRateLevel = saved.ContainerRateLevel;
        r.LabelDestination = saved.LabelDestination;
        r.LabelZip5 = saved.LabelZip5;
        r.LabelContent = saved.LabelContent;
        r.EndorsementLine = saved.EndorsementLine;
        r.LabelText = saved.LabelText;
        r.LabelTextCopy = saved.LabelTextCopy;
        r.LabelZip = saved.LabelZip;
        r.DmmNotes = saved.DmmNotes;
        r.SequenceType = saved.SequenceType;
        r.LabelZoneText = saved.LabelZoneText;
        r.PalletDestination = saved.PalletDestination;
        r.PalletZip = saved.PalletZip;
        r.PalletContent = saved.PalletContent;
        r.PalletRateLevel = saved.PalletRateLevel;
    }

    TVxPresortContext& ctx_;
    TVxSortFlags& flags_;
    TVxPostalSortRules& rules_;
    const TVxPostalTables& tables_;
    TVxRecordList& table_;
    bool flats_;
    bool mixedSeen_ = false;  // some container holds automation and other pieces
    // Set from the record's list at the start of LabelRecord; notes and code suffixes depend on
    // it.
    TVxPostalSectionRecord section_;
    std::string destination_;  // the endorsement destination of the record
    // Content identifier and content line of the current record, both reset by ContentLookup.
    std::int32_t cin_ = 0;
    std::string content_;
};

}  // namespace

std::string PalletMxdName(const std::string& name) {
    std::string head = Cut(name, 3);
    // The cast keeps characters above 127 from reaching toupper as negative values, for which it
    // is undefined.
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The prefix test ignores case, and a match proves that three characters can be dropped. "Adc
    // Albany" loses its "Adc" but keeps the blank behind it; "Albany" becomes "MXD Albany".
    return Cut(head == "ADC" ? "MXD " + name.substr(3) : "MXD " + name, 30);
}

// Each call builds its own LabelRun, so the mixed flag and the per-record state start afresh.
void LabelFirstClassLetters(TVxPresortContext& ctx) { LabelRun(ctx, false).Run(); }

void LabelFirstClassFlats(TVxPresortContext& ctx) { LabelRun(ctx, true).Run(); }
