// The mailroom report body.
#include "presort/outputs/VxMailroomBody.h"

#include <array>
#include <memory>
#include <vector>
#include <cstdint>
#include <string>

#include "presort/bundles/VxListSections.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxRuntime.h"
#include "presort/outputs/VxFixedText.h"

namespace {

using Rec = TVxPostalSortTableRec;
// The values are the numbers found in SortRules->MailClass. The enum is unscoped, so class_, a
// plain byte, compares with these names without a cast.
enum MailClass { FirstClass = 0, Periodicals = 1, Marketing = 2 };

std::string U(std::int64_t value, int width) { return vxrt::FormatU(value, width); }
// "%<width>u" with its blanks removed, then blanks after it up to `width`.
std::string LeftU(std::int64_t value, std::size_t width) {
    std::string text = vxrt::FormatU(value);
    // Only short text is padded and nothing is cut: 42 at width 5 gives "42" and three blanks,
    // while 1234567 keeps its seven digits and pushes the rest of the line to the right.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// Containers by kind: sacks, trays 1, 2 and EMM, tubs or flat trays, pallets.
struct ContainerCounts {
    // The index is the record's ContainerType, from 0 for sacks to 5 for pallets. CountContainer
    // checks the type before it writes here, because the array itself has no range check.
    std::array<std::int32_t, 6> Kind{};
    std::int32_t Sacks() const { return Kind[0]; }
    std::int32_t Tray1() const { return Kind[1]; }
    std::int32_t Tray2() const { return Kind[2]; }
    std::int32_t Emm() const { return Kind[3]; }
    std::int32_t Tubs() const { return Kind[4]; }
    std::int32_t Pallets() const { return Kind[5]; }
};

// The values the walk keeps of the record before the current one.
struct PreviousRecord {
    // BundleLabel is filled from OriginalPackageNumber, and ContainerLabel from
    // ContainerLabelNumber. A negative container label stands for a package outside a container
    // and is printed with an "N".
    std::int32_t BundleLabel = 0, FirmNumber = 0, ContainerNumber = 0, ContainerLabel = 0, SackOrder = 0;
    std::int32_t ListNumber = 0;
    std::uint8_t ContainerType = 0;
    std::string Content, LevelText, ZipColumn;
    bool HasLabels = false;
};

// Returns null for level 0 and for levels past the end of the table, so callers must test the
// result. Level 13 gives "SCF " and level 23, the last entry, gives "FSF ".
const char* PalletLevelName(std::uint8_t level) {
    static const char* const names[] = {nullptr, "CRD ", "CRD ", "CRD ", "CR5S", "M5DS", "CR5 ", "M5D ",
                                        "CR3 ", "M3D ",  "5DGS", "5DG ", "3DG ", "SCF ", "3DS ", "ADC ",
                                        "OMX ", "MADC",  "FRGN", "ZIP ", "PR  ", "MET ", "FSS ", "FSF "};
    return level < std::size(names) ? names[level] : nullptr;
}

// Prints totals at each change of package, container and list. A line is written only when the
// next record shows that its group has ended, so it describes prev_ and the running counts, never
// the record in hand. Each class block therefore looks for a change first, prints and clears the
// old counts, and only then adds the current record; CommonSteps makes that record the previous
// one. The end record drives the last package, container and list lines and the grand totals.
class BodyWalk {
public:
    explicit BodyWalk(TVxStatsReportBuild& b)
        : b_(b), ctx_(b.Ctx), table_(b.Ctx.SortTable->Records), class_(b.Ctx.SortRules->MailClass),
          letters_(b.Ctx.SortRules->Shape == 1) {}

    void Run() {
        // With an empty table nothing is written and the pallet number in the build stays as it
        // was.
        if (table_.empty()) return;
        const Rec& first = *table_.front();
        // The first record is made its own predecessor, so the number comparisons find no change
        // on the first pass and no line is printed for a group that never existed.
        TakePrevious(first);
        TakePackageMarks(first);
        TakeContainer(first);
        pallet_ = first.PalletNumber;
        sectionOpener_ = &first;
        for (std::size_t i = 0; i < table_.size(); ++i) {
            Rec& r = *table_[i];
            // The end record is exempt from the level test below, since it has to reach the blocks
            // that close the last groups.
            end_ = r.Zip.View() == "LASTZ";
            // Outside Periodicals, records with a package level above 11 are left out entirely:
            // they get no report index, add to no count and do not become the previous record. The
            // next record is thus compared with the last one that was reported.
            if (!end_ && class_ != Periodicals && r.PackageLevel > 11) continue;
            // The index is the position in the table, so skipped records leave gaps: if record 4
            // is skipped, the numbers run 3, 5.
            r.SpareValueC = static_cast<std::int32_t>(i);  // the record's report index
            if (class_ == FirstClass) FirstClassBlock(r);
            else if (class_ == Periodicals) PeriodicalsBlock(r);
            else MarketingBlock(r);
            // This has to follow the class block, which still needs prev_ to hold the record
            // before this one.
            CommonSteps(r);
            if (end_) break;
        }
        b_.PalletNumber = pallet_;
    }

private:
    // -- previous record, package and container values
    void TakePrevious(const Rec& r) {
        prev_.BundleLabel = r.OriginalPackageNumber;
        prev_.FirmNumber = r.FirmNumber;
        prev_.ContainerNumber = r.ContainerNumber;
        prev_.ContainerLabel = r.ContainerLabelNumber;
        prev_.SackOrder = r.SackOrderCode;
        prev_.ListNumber = r.ListNumber;
        prev_.ContainerType = r.ContainerType;
        prev_.Content = r.EndorsementLine.Str();
        prev_.LevelText = r.ContainerRateLevel.Str();
        // Above package level 3 five blanks take the place of the ZIP, which keeps the later
        // columns in line.
        prev_.ZipColumn = r.PackageLevel <= 3 ? r.Zip.Str() : "     ";
        prev_.HasLabels = LabelKind(r) != 0;
    }
    // An index that is negative or past the address list gives 0, the same answer as an address of
    // kind 0, and TakePrevious reads that as "no labels".
    int LabelKind(const Rec& r) const {
        const auto& items = ctx_.AddressList->Items;
        const auto index = static_cast<std::size_t>(r.FirstAddressIndex);
        return r.FirstAddressIndex >= 0 && index < items.size() ? items[index].PieceKind : 0;
    }
    // Sets the marks of the package that starts with `r`. The blocks call it after the old package
    // line is built, because that line still needs the old marks.
    void TakePackageMarks(const Rec& r) {
        ub_ = r.GroupFlag ? "U" : "B";
        auto_ = r.AutomationFlag ? "yes" : "   ";
    }
    void TakeContainer(const Rec& r) {
        containerZip_ = r.Zip.Str();
        // Above container level 3 the route is left empty, which makes ContainerTitle show the
        // label ZIP instead of ZIP and route.
        containerRoute_ = r.ContainerLevel <= 3 ? r.CarrierRoute.Str() : "";
        containerDestZip_ = r.LabelZip.Str();
        containerLevel_ = r.ContainerLevel;
    }
    void TakeSection(const Rec& r) {
        b_.ListNumber = r.ListNumber;
        b_.InsertId = r.InsertId;
        b_.SubListNumber = r.SubListNumber;
        b_.CombinedListNumber = r.CombinedListNumber;
        b_.AltListNumber = r.AepnopsListNumber;
        // The pointer stays good for the whole walk, because the table owns its records through
        // unique_ptr and the walk neither moves nor removes any.
        sectionOpener_ = &r;
    }

    // -- the mail class blocks
    bool NewFirstClassOrMarketingPackage(const Rec& r) const {
        // A firm record that follows a record without labels starts a new package even under the
        // same package number, so that labelled and unlabelled pieces are not counted together.
        return r.OriginalPackageNumber != prev_.BundleLabel || (r.FirmFlag && !prev_.HasLabels);
    }
    // A package without labels keeps its papers but gives its labels back.
    std::string TakeOffUnlabelled(const char* mark) {
        // The last record of the package decides for the whole package. The blocks call this
        // before they build the package line, so an unlabelled package prints 0 labels. With 50
        // labels in the package and 300 in the container, the container falls to 250 while its
        // papers stay. The report totals need no correction, as they receive the section counts
        // only in CloseSection.
        if (prev_.HasLabels) return " ";
        containerLabels_ -= packageLabels_;
        sectionLabels_ -= packageLabels_;
        groupAddresses_ -= packageLabels_;
        packageLabels_ = 0;
        return mark;
    }

    // The order of steps matters: labels are taken off, the old package line is written, the new
    // marks are read, the container is closed if needed, and only then are the package counts
    // cleared. Containers and lists are closed only inside a package change.
    void FirstClassBlock(const Rec& r) {
        const bool newPackage = NewFirstClassOrMarketingPackage(r);
        if (newPackage) {
            groupBreakDone_ = false;
            const std::string noLabels = TakeOffUnlabelled(" No Labels");
            b_.Add(FirstClassPackageLine(noLabels));
            TakePackageMarks(r);
            // A change of list closes the container even if the container number is the same,
            // since CloseSection is reached only through the closing of a container.
            if (r.ContainerNumber != prev_.ContainerNumber || r.ListNumber != prev_.ListNumber) CloseFirstClassContainer(r);
            packageLabels_ = packagePapers_ = 0;
        }
        AddCounts(r.Pieces, r.Pieces);
    }

    // Unlike the other two classes, this one also breaks on a change of firm number inside a
    // bundle, and clears groupBreakDone_ on every record and not just at a package change.
    void PeriodicalsBlock(const Rec& r) {
        groupBreakDone_ = false;
        if (r.OriginalPackageNumber != prev_.BundleLabel || r.FirmNumber != prev_.FirmNumber) {
            const std::string noLabels = TakeOffUnlabelled(" NL");
            const bool inContainer = prev_.ContainerLabel > 0 &&
                                     (prev_.ContainerType == 4 || prev_.ContainerType == 0 || prev_.ContainerType == 5);
            // A package with container label 0, or with a positive label and a type other than 0,
            // 4 or 5, gets no line. Its counts still go into the container and list totals.
            if (inContainer || prev_.ContainerLabel < 0) b_.Add(PeriodicalsPackageLine(noLabels));
            TakePackageMarks(r);
            if (r.ContainerNumber != prev_.ContainerNumber || r.ListNumber != prev_.ListNumber)
                CloseContainerWithPackages(r, std::string(96, '-'));
            packageLabels_ = packagePapers_ = 0;
            // Counts the package that starts with `r`. Closing a container sets the count to 0
            // just before this, so the first package of the next container makes it 1.
            ++containerPackages_;
        }
        const std::int64_t all = PieceTotal(r);
        // For kind 3 the firm copies get labels too. With 4 pieces, 10 firm copies and 2
        // out-county pieces there are 16 papers, and 16 labels for kind 3 but 6 for other kinds.
        if (LabelKind(r) == 3) AddCounts(all, all);
        else AddCounts(static_cast<std::int64_t>(r.Pieces) + r.OutCountyPieces, all);
    }

    void MarketingBlock(const Rec& r) {
        if (NewFirstClassOrMarketingPackage(r)) {
            groupBreakDone_ = false;
            const std::string noLabels = TakeOffUnlabelled(" No Labels");
            const std::string line = MarketingPackageLine(noLabels);
            // MarketingPackageLine returns an empty string for a package that is not listed. The
            // test keeps it from becoming a blank line, while the package still counts in the
            // container.
            if (!line.empty()) b_.Add(line);
            TakePackageMarks(r);
            if (r.ContainerNumber != prev_.ContainerNumber || r.ListNumber != prev_.ListNumber)
                CloseContainerWithPackages(r, std::string(96, '-') + " ");
            packageLabels_ = packagePapers_ = 0;
            ++containerPackages_;
        }
        AddCounts(r.Pieces, r.Pieces);
    }

    static std::int64_t PieceTotal(const Rec& r) {
        // Widening the first operand makes the whole sum run in 64 bits.
        return static_cast<std::int64_t>(r.Pieces) + r.FirmCopies + r.OutCountyPieces + r.OutCountyFirmCopies;
    }
    // Feeds package, container and section together, so each level can be cleared alone when it
    // closes. The report level is not touched here, as CloseSection adds each finished section to
    // it.
    void AddCounts(std::int64_t labels, std::int64_t papers) {
        packageLabels_ += labels;
        containerLabels_ += labels;
        sectionLabels_ += labels;
        packagePapers_ += papers;
        containerPapers_ += papers;
        sectionPapers_ += papers;
    }

    // -- containers, pallets and sections
    void CloseFirstClassContainer(const Rec& r) {
        // Raised before the pallet check, so the container that ends here is counted on the pallet
        // it belongs to.
        ++palletContainers_;
        b_.Add(ContainerLine(false));
        CountContainer();
        containerLabels_ = containerPapers_ = 0;
        TakeContainer(r);
        b_.Add(" ");
        // Pallet number 0 means no pallet, so leaving 0 prints no end line. The end line comes
        // before the list totals and the begin line after them.
        if (r.PalletNumber != pallet_ && pallet_ != 0) {
            b_.Add("End Pallet " + std::to_string(pallet_) + "   " + palletLevelName_ + "  " + palletDestZip_ +
                   "    Tray Count: " + std::to_string(palletContainers_));
            b_.Add(" ");
            palletContainers_ = 0;
        }
        if (r.ListNumber != prev_.ListNumber) CloseSection(r);
        // When CloseSection has already begun the new pallet, pallet_ equals the record's number
        // and this test fails, so the begin lines are not written twice.
        if (r.PalletNumber != pallet_ && r.PalletNumber != 0) {
            // BeginPallet writes two lines and CommonSteps ends a page at 80. Starting a new page
            // from 78 on keeps a pallet heading from standing alone at the foot of the page.
            if (b_.LineCount >= 78) {
                FillReportPage(b_);
                if (!end_) AddReportPageHeader(b_);
            }
            BeginPallet(r);
        }
    }

    void BeginPallet(const Rec& r) {
        pallet_ = r.PalletNumber;
        b_.Add("Begin Pallet " + std::to_string(pallet_));
        b_.Add(" ");
        // A level without a name leaves the earlier name in place. Name and ZIP are kept for the
        // pallet's end line, which is written much later.
        if (const char* name = PalletLevelName(r.PalletLevel)) palletLevelName_ = name;
        palletDestZip_ = r.PalletZip.Str();
    }

    // Periodicals and Marketing Mail: the container line with its packages, then `rule`.
    void CloseContainerWithPackages(const Rec& r, const std::string& rule) {
        // The line and the count must come first: they read the old container's counts and
        // destination, which the next steps clear or replace.
        b_.Add(ContainerLine(true));
        CountContainer();
        containerLabels_ = containerPapers_ = 0;
        containerPackages_ = 0;
        TakeContainer(r);
        b_.Add(rule);
        if (r.ListNumber != prev_.ListNumber) CloseSection(r);
    }

    void CountContainer() {
        // Packages without a container add nothing to the container totals, except for First-Class
        // and Marketing letters, where the type alone decides.
        if (prev_.ContainerLabel < 0 && !(letters_ && class_ != Periodicals)) return;
        const int type = prev_.ContainerType;
        bool counted = false;
        // Each class and shape counts only its own kinds: letters outside Periodicals count types
        // 1 to 3, First-Class flats 0 and 5, the rest 0, 4 and 5. These tests also keep the index
        // below within the six counters.
        if (class_ == FirstClass) counted = letters_ ? type >= 1 && type <= 3 : type == 0 || type == 5;
        else if (class_ == Periodicals) counted = type == 4 || type == 0 || type == 5;
        else counted = letters_ ? type >= 1 && type <= 3 : type == 0 || type == 4 || type == 5;
        if (!counted) return;
        ++sectionContainers_.Kind[static_cast<std::size_t>(type)];
        ++reportContainers_.Kind[static_cast<std::size_t>(type)];
    }

    // Ends the list of the previous record and opens that of `r`. The grand totals are printed
    // from here, so they appear only if the end record's list number differs from the last
    // record's.
    void CloseSection(const Rec& r) {
        const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
        if (options.SackOrderHasStar) {
            b_.Add(" ");
            b_.Add(GroupBreakLine());
            b_.Add(" ");
            // Tells CommonSteps, which runs later for this same record, that the group break is
            // already printed.
            groupBreakDone_ = true;
            groupAddresses_ = groupCopies_ = 0;
        }
        b_.Add(ListTotalsLine());
        // Must run before TakeSection, because the notice is about the list that sectionOpener_
        // still points to.
        if (class_ != Periodicals) AddQualificationNotice();
        if (class_ == FirstClass && r.PalletNumber != 0 && r.PalletNumber != pallet_) BeginPallet(r);
        TakeSection(r);
        // The finished section is added before the grand totals are written, so the last list is
        // included. Containers need no such step, since CountContainer raises the section and
        // report counters together.
        reportLabels_ += sectionLabels_;
        reportPapers_ += sectionPapers_;
        sectionLabels_ = sectionPapers_ = 0;
        sectionContainers_ = {};
        if (end_) {
            b_.Add(" ");
            b_.Add(GrandTotalsLine());
        }
        FillReportPage(b_);
        // b_.ListNumber already belongs to the new record here. From 1000 on no header is started
        // for a further page.
        if (b_.ListNumber < 1000) AddReportPageHeader(b_);
    }

    void AddQualificationNotice() {
        const TVxSortFlags& f = *ctx_.OptionsList->CurrentSortFlags();
        const std::int32_t list = f.AepnopsSections ? sectionOpener_->AepnopsListNumber : sectionOpener_->CombinedListNumber;
        const auto& sections = ctx_.SectionList->Items;
        // The range is tested before the entry is read, and an entry may be null. In those cases,
        // as for a list that qualifies, no notice is printed.
        if (list < 0 || static_cast<std::size_t>(list) >= sections.size() || !sections[list] || sections[list]->ListOK)
            return;
        const std::string stars = "      " + std::string(83, '*');
        b_.Add(stars);
        b_.Add(" ");
        b_.Add(class_ == FirstClass
                   ? "      **************  This list does NOT meet First Class Mail requirements.  **************"
                   : "      **************  This list does NOT meet Marketing Mail requirements. **************");
        b_.Add(" ");
        b_.Add(stars);
    }

    // -- common steps
    void CommonSteps(const Rec& r) {
        const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
        // A change of sack order code alone is not enough: the options must also see a break
        // between the two codes. The line is written before `r` is added below, so its totals
        // cover only the group that ended.
        if (options.SackOrderHasStar && r.SackOrderCode != prev_.SackOrder && !groupBreakDone_ &&
            options.HasSackOrderBreak(prev_.SackOrder, r.SackOrderCode)) {
            b_.Add(" ");
            b_.Add(GroupBreakLine());
            b_.Add(" ");
            groupAddresses_ = groupCopies_ = 0;
        }
        groupAddresses_ += static_cast<std::int64_t>(r.Pieces) + r.OutCountyPieces;
        groupCopies_ += PieceTotal(r);
        // Once the mark is "mix" neither test can match again, so it stays until the next package
        // sets it afresh.
        if ((auto_ == "yes" && !r.AutomationFlag) || (auto_ == "   " && r.AutomationFlag)) auto_ = "mix";
        // The page length is tested once per record, after all its lines, so a page can run
        // somewhat past 80 lines before it is closed.
        if (b_.LineCount >= 80) {
            FillReportPage(b_);
            if (!end_) {
                AddReportPageHeader(b_);
                if (pallet_ != 0) {
                    b_.Add("Continue Pallet " + std::to_string(pallet_));
                    b_.Add(" ");
                }
            }
        }
        // Has to be the last step, as everything above compares `r` with the record before it.
        TakePrevious(r);
    }

    // -- lines
    std::string GroupBreakLine() const {
        return "************  GROUP BREAK ***************    Adr: " + LeftU(groupAddresses_, 5) +
               "      Copies: " + LeftU(groupCopies_, 5);
    }

    std::string PackageStart() const { return Fit(prev_.Content, 25) + prev_.ZipColumn; }
    std::string Counts() const {
        return U(packageLabels_, 6) + "  " + U(packagePapers_, 6) + "  " + U(prev_.BundleLabel, 6) + "    " +
               U(prev_.SackOrder, 3);
    }
    std::string NoContainer() const {
        const std::int64_t label = prev_.ContainerLabel;
        // Label -37 prints as "  37N". The value was widened to 64 bits first, so turning the sign
        // cannot overflow.
        return U(label < 0 ? -label : label, 4) + "N";
    }

    std::string FirstClassPackageLine(const std::string& noLabels) const {
        const std::string tail = " " + U(prev_.ContainerLabel, 6) + "      " + "  " + auto_;
        if (letters_) return PackageStart() + " " + ub_ + " " + Counts() + tail;
        return PackageStart() + "   " + Counts() + tail + noLabels;
    }

    std::string PeriodicalsPackageLine(const std::string& noLabels) const {
        const std::string start = PackageStart() + " " + ub_ + " " + Counts();
        const std::string c5 = U(prev_.ContainerLabel, 5);
        const std::string end = auto_ + " " + noLabels + " ";
        // The place of the number shows the kind of container: type 4 comes first, then sacks,
        // pallets and no container. Every variant is 25 characters wide for a label of up to five
        // digits (here 18 blanks, 5 for the number and 2 blanks), so the automation mark lines up.
        if (prev_.ContainerLabel < 0) return start + "      " + "      " + "      " + NoContainer() + "  " + end;
        switch (prev_.ContainerType) {
            case 4: return start + " " + c5 + "      " + "      " + "      " + " " + end;
            case 0: return start + "      " + c5 + "      " + "      " + "  " + end;
            default: return start + "      " + "      " + c5 + "      " + "  " + end;
        }
    }

    // Empty for a package that gets no line.
    std::string MarketingPackageLine(const std::string& noLabels) const {
        const std::string c5 = U(prev_.ContainerLabel, 5);
        // Letters return before the tests on label and type, so a letter package always gets a
        // line.
        if (letters_) return PackageStart() + " " + ub_ + " " + Counts() + " " + c5 + "      " + "  " + auto_;
        if (prev_.ContainerLabel < 0)
            return PackageStart() + " " + ub_ + " " + Counts() + "     " + "     " + "     " + NoContainer() + "  " +
                   auto_ + noLabels;
        if (prev_.ContainerLabel == 0) return {};
        switch (prev_.ContainerType) {
            case 4:
                return PackageStart() + " " + ub_ + " " + Counts() + " " + c5 + "     " + "      " + "      " + "  " + auto_;
            case 0: return PackageStart() + "   " + Counts() + "       " + c5 + "      " + "       " + "  " + auto_ + noLabels;
            case 5: return PackageStart() + "   " + Counts() + "      " + "      " + c5 + "      " + "  " + auto_ + noLabels;
            default: return {};
        }
    }

    // Draws on two records: ZIP, route and level were stored from the container's first record,
    // while type, label and level text come from prev_, its last one.
    std::string ContainerTitle() const {
        const char* blanks = class_ == Periodicals ? "   " : "    ";
        const std::string destination =
            containerRoute_ > std::string(blanks) ? containerZip_ + " " + containerRoute_ : containerDestZip_;
        const std::string fss = containerLevel_ == 22 ? "FSS " : containerLevel_ == 23 ? "FSC " : "";
        const std::string level = prev_.LevelText + " " + destination;
        const int type = prev_.ContainerType;
        if (prev_.ContainerLabel < 0) return " *** No Container " + destination;
        if (type == 5) return class_ == Marketing ? " *** Pallet " + level : " *** Pallet " + fss + level;
        if (type >= 1 && type <= 4) {
            // The type picks one character of the string: 1 gives "1", 2 gives "2", 3 gives "E"
            // and 4 gives "T". The range test above keeps the index valid.
            if (class_ != Periodicals) return std::string("** Tray ") + "12ET"[type - 1] + " " + fss + level;
            if (type == 4) return " *** Tray " + fss + level;
            return std::string(" *** Tray ") + (type == 1 ? "1 " : type == 2 ? "2 " : "EMM ") + level;
        }
        return " *** Sack " + fss + level;
    }

    std::string ContainerLine(bool packages) const {
        std::string line = Fit(ContainerTitle(), 31) + "  " + U(containerLabels_, 6) + "  " + U(containerPapers_, 6);
        if (packages) line += "  Pkgs: " + vxrt::FormatU(containerPackages_);
        return line;
    }

    // Not const, because the First-Class text it builds is stored in firstClassText_.
    std::string ListTotalsLine() {
        if (class_ == Periodicals) return PeriodicalsTotals("         List Totals             ", sectionLabels_, sectionPapers_, sectionContainers_);
        const std::string counts = U(sectionLabels_, 6) + "  " + U(sectionPapers_, 6);
        if (class_ == FirstClass) return "         List Totals             " + counts + FirstClassContainerText(sectionContainers_);
        return "         List Totals             " + counts + MarketingContainerText(sectionContainers_);
    }

    std::string GrandTotalsLine() {
        if (class_ == Periodicals) return PeriodicalsTotals("         Grand Totals            ", reportLabels_, reportPapers_, reportContainers_);
        const std::string counts = U(reportLabels_, 6) + "  " + U(reportPapers_, 6);
        if (class_ == FirstClass) return "        Grand Totals             " + counts + FirstClassContainerText(reportContainers_);
        return "        Grand Totals             " + counts + MarketingContainerText(reportContainers_);
    }

    static std::string PeriodicalsTotals(const std::string& title, std::int64_t labels, std::int64_t papers,
                                         const ContainerCounts& c) {
        return title + LeftU(labels, 5) + "  " + LeftU(papers, 5) + "  Sacks: " + LeftU(c.Sacks(), 5) +
               "  Tubs: " + LeftU(c.Tubs(), 5) + "  Pallets: " + LeftU(c.Pallets(), 5);
    }

    // The First-Class text carries over from the last List Totals line to the Grand Totals.
    std::string FirstClassContainerText(const ContainerCounts& c) {
        // Each of the first three tests replaces the text, so the last one that holds wins: with 4
        // EMM trays and 3 of Tray 2, only the Tray 2 and Tray 1 counts are shown. Pallets are
        // added behind it.
        if (c.Sacks() != 0) firstClassText_ = "      Sacks: " + LeftU(c.Sacks(), 6);
        if (c.Emm() != 0) firstClassText_ = "      Trays: " + LeftU(c.Emm(), 6);
        if (c.Tray1() + c.Tray2() != 0)
            firstClassText_ = "      Tray 2: " + LeftU(c.Tray2(), 6) + "      Tray 1: " + LeftU(c.Tray1(), 6);
        if (c.Pallets() != 0) firstClassText_ += "    Palletts " + LeftU(c.Pallets(), 6);
        return firstClassText_;
    }

    static std::string MarketingContainerText(const ContainerCounts& c) {
        std::string text = "     ";
        // Sacks replace the five opening blanks, while every other kind is appended, so several
        // kinds can stand on one line.
        if (c.Sacks() != 0) text = "  Sacks: " + LeftU(c.Sacks(), 6);
        if (c.Tubs() != 0) text += "  FT Trays: " + LeftU(c.Tubs(), 6);
        if (c.Emm() != 0) text += "  EMM Trays: " + LeftU(c.Emm(), 6);
        if (c.Tray1() + c.Tray2() != 0) text += "  Tray 2: " + LeftU(c.Tray2(), 6) + "  Tray 1: " + LeftU(c.Tray1(), 6);
        if (c.Pallets() != 0) text += "  Pallets: " + LeftU(c.Pallets(), 6);
        return text;
    }

    TVxStatsReportBuild& b_;
    TVxPresortContext& ctx_;
    std::vector<std::unique_ptr<Rec>>& table_;
    const std::uint8_t class_;
    const bool letters_;
    bool end_ = false;
    PreviousRecord prev_;
    std::string ub_, auto_;
    std::string containerZip_, containerRoute_, containerDestZip_;
    std::uint8_t containerLevel_ = 0;
    std::int32_t pallet_ = 0;
    std::string palletLevelName_, palletDestZip_;
    std::int64_t packageLabels_ = 0, packagePapers_ = 0, containerLabels_ = 0, containerPapers_ = 0;
    std::int64_t sectionLabels_ = 0, sectionPapers_ = 0, reportLabels_ = 0, reportPapers_ = 0;
    std::int64_t groupAddresses_ = 0, groupCopies_ = 0;
    // The package count starts at 1 because the first record's package is already open when the
    // walk begins and raises no change of its own.
    std::int32_t containerPackages_ = 1, palletContainers_ = 0;
    ContainerCounts sectionContainers_, reportContainers_;
    bool groupBreakDone_ = false;
    std::string firstClassText_;
    const Rec* sectionOpener_ = nullptr;
};

}  // namespace

void AddReportBody(TVxStatsReportBuild& build) { BodyWalk(build).Run(); }
