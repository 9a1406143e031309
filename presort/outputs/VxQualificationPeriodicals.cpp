// The Periodicals qualification report: list by list and section by
// section the detail pages with their totals and summaries (landscape),
// then the carrier route report of each section and, once per list, the
// zone detail, the zone summary and the outside-county bundle and container
// reports (portrait).
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/outputs/VxFixedText.h"
#include "presort/outputs/VxQualificationReport.h"

namespace {

using Rec = TVxPostalSortTableRec;
// Copies per rate column 1 to 14 (entry 0 unused).
using Row = std::array<std::int64_t, 15>;

// The position in the array is the column number, in the order of RateHeading. Changing one means
// changing the other and the numbers used in AddRateSummary.
constexpr std::array<const char*, 15> RateColumns = {"",   "WS", "HD", "CR", "FB", "5D", "3D", "AD",
                                                     "MD", "5B", "3B", "AB", "MB", "BS", "BB"};
// The first three characters are a key, not text: PrintLegend groups lines by the first two and
// cuts off three before printing. The heading forms the group "00".
constexpr const char* LegendHead = "00   Edition Code   Edition             Postage Statement    Name";
constexpr const char* RateHeading =
    "WS    HD    CR    FB    5D    3D    AD    MD    5B    3B    AB    MB    BS    BB Totals";

// Codes 1 to 13 are looked up; BB, a blank and unknown codes all give 14, so the result is always
// a valid index into a Row.
int RateColumn(std::string_view category) {
    const std::string c = vxrt::Trim(category);
    for (int i = 1; i <= 13; ++i)
        if (c == RateColumns[i]) return i;
    return 14;
}

bool IsRouteCategory(std::string_view category) {
    const std::string c = vxrt::Trim(category);
    return c == "WS" || c == "HD" || c == "CR";
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
// The first six characters of the sort key name the list; a change in them ends a section and its
// list.
std::string ListKey(const Rec& r) { return std::string(r.SortKey.View().substr(0, 6)); }
std::string First3(std::string_view zip) { return std::string(zip.substr(0, 3)); }
// Widened to 64 bits before the first addition, so that four large counts cannot overflow.
std::int64_t AllCopies(const Rec& r) { return std::int64_t{r.Pieces} + r.FirmCopies + r.OutCountyPieces + r.OutCountyFirmCopies; }
// Leaves firm copies out. The running count and the carrier route report use it, while the copies
// column and weights use AllCopies.
std::int64_t RouteCopies(const Rec& r) { return std::int64_t{r.Pieces} + r.OutCountyPieces; }
// Longer text is returned uncut, so an overlong list number widens the title line rather than
// losing digits.
std::string RightText(std::string_view text, std::size_t width) {
    return text.size() < width ? Spaces(width - text.size()) + std::string(text) : std::string(text);
}
// A summary count: at least 6 wide, 0 printed.
std::string Count6(std::int64_t v) { return Right(v, 6); }
// The 14 rate columns of a row, each 6 wide, blank for 0.
std::string RateCells(const Row& row) {
    std::string text;
    for (int c = 1; c <= 14; ++c) text += CountCell(row[c], 6);
    return text;
}

// All limits are compared with LineNo, the lines already on the page. On a landscape page the
// footer is added when 65 lines are there, which makes it the 66th of 68. A page is closed at
// DetailLimit, and section totals move to a new page when more than TotalsLimit lines are used.
struct Geometry {
    int PageLength, FooterLine, DetailLimit, TotalsLimit;
};
constexpr Geometry Landscape{68, 65, 60, 35};
constexpr Geometry Portrait{88, 85, 80, 55};

class PeriodicalsReport {
public:
    // The members are initialised in the order they are declared, so options_ must stay before f_
    // and s3541_, which read it. The options list and its current sort flags are dereferenced and
    // must exist; s3541_ may be null, and Run tests it before a section.
    explicit PeriodicalsReport(TVxQualificationBuild& build)
        : b_(build), t_(build.Table), options_(*build.Ctx.OptionsList), f_(*options_.CurrentSortFlags()),
          s3541_(options_.HasSection(otUsps3541) ? options_.CurrentAs<TVxUSPS3541Data>(otUsps3541) : nullptr) {}

    void Run();

private:
    // Walk and page frame.
    void MoveTo(std::size_t index) {
        i_ = index;
        // Leaves in each visited record its own index in the table; Section does the same for the
        // records it skips.
        t_[i_]->SpareValueD = static_cast<std::int32_t>(i_);
    }
    std::size_t Last() const { return t_.size() - 1; }
    const Rec& Current() const { return *t_[i_]; }
    void AddPageHeader(const std::string& title, const std::string& sortText, const std::string& kind);
    void AddPageFooter();
    void NewDetailPage() {
        // The footer pads from the present LineNo, so it must come before the reset.
        AddPageFooter();
        b_.LineNo = 0;
        AddPageHeader("USPS Qualification Report", sortText_, "Detail");
    }
    std::string EntryText() const;
    std::string EditionText() const;
    void DetailHeadings();

    // Detail pages of a section.
    void StartSection(const Rec& s);
    void Section();
    void TakeRecord(const Rec& r);
    bool JoinsLine(const Rec& r, const Rec& n) const;
    void DetailLine(const Rec& r, const Rec& n);
    void PageTotals(const Rec& n);
    void ContainerChange(const Rec& r);
    void SectionTotals(const Rec& n);
    std::string ZipsText(const Rec& r) const;
    std::string EditionCell(const Rec& r) const;

    // Summaries and legend.
    void AddRateSummary();
    void AddContainerSummary();
    void AddEditionLegendLines(const Rec& r);
    void PrintLegend();

    // Portrait blocks.
    void CarrierRouteReport();
    void RouteLine(const std::string& key, int level, std::int64_t copies, std::int64_t deliveries, bool residential);
    void FillRoutePage();
    void ZoneDetail();
    void ZoneSummary();
    void BundleReport();
    void BundleLine(const Rec& bundle, std::int64_t copies, bool last);
    void ContainerReport();
    std::string ContainerTypeText(const Rec& r) const;

    TVxQualificationBuild& b_;
    const TVxQualTable& t_;
    const TVxPostalSortOptionsList& options_;
    const TVxSortFlags& f_;
    const TVxUSPS3541Data* s3541_;

    std::size_t i_ = 0, listFirst_ = 0, sectionFirst_ = 0;
    std::string prevKey_, listKey_, listNumber_;
    std::uint32_t pageNo_ = 0;
    Geometry g_ = Landscape;
    std::string sortText_;
    std::int32_t entryId_ = 0;
    std::vector<std::string> legend_;
    std::string editionCode_;
    double grandPalletWeight_ = 0;
    bool listChanged_ = false;

    // Section state.
    Row lineRow_{}, pageRow_{}, running_{}, runningFss_{}, palletRow_{}, grand_{}, grandFss_{}, summary_{},
        summaryFss_{};
    std::int64_t lineCopies_ = 0, runningPieces_ = 0, chargedBundles_ = 0, chargedContainers_ = 0;
    double palletWeight_ = 0;
    // Filled only from containers with a price code, once per container, by TakeRecord.
    std::array<std::int64_t, 4> sacks_{};    // mixed ADC, ADC, 3-digit/SCF, 5-digit/carrier route
    std::array<std::int64_t, 5> pallets_{};  // mixed ADC, ADC, 3-digit/SCF, 5-digit, carrier route
    std::array<std::int64_t, 6> bundles_{};  // mixed ADC, ADC, 3-digit, 5-digit, carrier route, firm
    // These flags carry a decision to a later step. containerColumnsDue_ shows the container
    // columns on the next line, newPageDue_ lets Section open a page after all totals are written,
    // and palletClosed_ tells SectionTotals, within the same pass, that ContainerChange has just
    // closed a pallet.
    bool routeCopies_ = false, containerColumnsDue_ = false, newPageDue_ = false, palletClosed_ = false;
    // lastBundleLabel_ and lastContainer_ remember what was charged last, so a bundle or container
    // spread over several records is charged once.
    std::int32_t lastBundleLabel_ = 0, lastContainer_ = 0, containerLabel_ = 0;
    std::string containerLevel_, containerDest_, containerCharge_, bundleCharge_, bundleLevel_, bundleDest_;
    std::string zips_, edition_, zone_, groupMark_;
    std::string palletCountText_, palletWeightText_;

    // Portrait blocks.
    std::string routeLabel_;
    bool routeLineWritten_ = false;
    // Filled by ZoneDetail and printed by ZoneSummary, which must therefore run second. Slots 1 to
    // 13 are the zones and 15 is the total.
    std::array<std::int64_t, 16> zoneTotals_{};
    std::string lastRateText_;
};

// Each pass prints one section in landscape form. Section moves the cursor to the record after it
// and sets listChanged_; the portrait reports then look back over the records just passed.
void PeriodicalsReport::Run() {
    if (t_.empty()) return;
    legend_ = {LegendHead};
    MoveTo(0);
    editionCode_ = t_[0]->ListLetters.Str();
    if (f_.CombineLists) AddEditionLegendLines(*t_[0]);
    while (i_ < t_.size() && !IsEndMarker(Current())) {
        while (Current().ContainerLevel == 18 && i_ != Last() && ListKey(Current()) == prevKey_ && !IsEndMarker(Current()))
            MoveTo(i_ + 1);
        // The page header reads s3541_ without a test, so the loop stops here before a section's
        // first page.
        if (!s3541_) break;
        if (ListKey(Current()) != prevKey_) {
            listFirst_ = i_;
            listKey_ = ListKey(Current());
            // Leading zeros are dropped, so 000012 is shown as 12; a key of zeros gives an empty
            // number.
            const std::size_t digits = listKey_.find_first_not_of('0');
            listNumber_ = digits == std::string::npos ? std::string() : listKey_.substr(digits);
        }
        b_.LineNo = 0;
        pageNo_ = 0;
        std::vector<std::string>& lines = b_.Lines;
        if (lines.size() == 1) lines.push_back("[LANDSCAPE]");
        else if (lines.size() > 2) {
            // The pass before left a portrait mark at its end. If no portrait page followed it,
            // the mark is taken away and landscape stays in force; otherwise a new landscape mark
            // is needed.
            if (lines.back() == "[PORTRAIT]") lines.pop_back();
            else lines.push_back("[LANDSCAPE]");
        }
        g_ = Landscape;
        sectionFirst_ = i_;
        Section();
        lines.push_back("[PORTRAIT]");
        // The footer and page limits read g_, so it changes together with the mark in the output.
        g_ = Portrait;
        // StartSection clears routeCopies_, so it speaks for the section just finished.
        if (routeCopies_) CarrierRouteReport();
        if (listChanged_) {
            ZoneDetail();
            ZoneSummary();
            BundleReport();
            ContainerReport();
        }
    }
}

// The frame is seven lines and the kind adds its headings: two for Detail make nine, which leaves
// 51 lines before the landscape limit of 60. It does not reset LineNo; callers do that after the
// footer.
void PeriodicalsReport::AddPageHeader(const std::string& title, const std::string& sortText, const std::string& kind) {
    ++pageNo_;
    b_.Add(" ");
    const std::string titleLine = Fit(title + "     List " + RightText(listNumber_, 3), 65) + Spaces(45) + "Page: " +
                                  Right(pageNo_, 4);
    // The footer is aligned by this length: 65 + 45 + 6 + 4 = 120 for a page number of up to four
    // digits.
    b_.TitleLength = titleLine.size();
    b_.Add(titleLine);
    std::string publication = "Publication: " + Fit(s3541_->PublicationTitle.View(), 35) + Spaces(16);
    // With combined lists the edition changes from line to line, so it is shown in the detail
    // lines and the legend instead.
    if (!f_.CombineLists) publication += "Edition: " + EditionText();
    b_.Add(publication);
    b_.Add("Pub No: " + Fit(s3541_->PublicationNumber.View(), 15) + Spaces(41) + "Date: " + s3541_->MailingDate.Str());
    // The 22 blanks replace a label of the same length, so the text after it keeps its place.
    const bool outsideCounty = kind == "BundleReport" || kind == "ContainerReport";
    b_.Add("Entry: " + Fit(EntryText(), 41) + Spaces(5) + (outsideCounty ? Spaces(22) : "Periodical Mail Sort: ") +
           sortText);
    b_.Add(" ");
    if (kind == "Detail") {
        DetailHeadings();
    } else if (kind == "CarRoute") {
        b_.Add("Zip Code  Postal Route   Del Pts Mailed to    Total Active Del  Percent");
    } else if (kind == "ZoneDtl") {
        b_.Add("3-Digit    ICD     IC    DDU    SCF   DADC    1/2      3      4      5      6      7      8      9 Totals");
    } else if (kind == "ZoneSum") {
        // Three blank lines stand in for column headings. PrintLegend uses the same kind for its
        // pages.
        for (int i = 0; i < 3; ++i) b_.Add(" ");
    } else if (kind == "BundleReport") {
        b_.Add(" Container Container Container      Bundle   Bundle      Rate    Number     Bundle");
        b_.Add("   Number     Type   Pres. Lvl    Zip Code   Level    Category of Copies   Charge       Count");
    } else if (kind == "ContainerReport") {
        b_.Add(" Container Container Container Container Container");
        b_.Add("   Number     Type     Level   Entry Lvl    Charge    Count");
    }
    b_.Add(" ");
}

// The text follows the record at the cursor, so the cursor must be on the new page's first record.
// A negative container label gives headings without the container columns, as DetailLine prints
// such lines.
void PeriodicalsReport::DetailHeadings() {
    const Rec& r = Current();
    std::string first, second;
    if (r.ContainerLabelNumber < 0) {
        first = "                 Bndl Bndl Bundle     Bndl       Zone  Copies" + Spaces(46) + "Rates" + Spaces(44) +
                " Running";
        second = std::string("                 Chrg Lvl  Dest       Zips                       ") + RateHeading +
                 "      Bndl";
    } else {
        const char* kind = r.ContainerType == 4 ? "Tray" : r.ContainerType == 0 ? "Sack" : "Palt";
        const std::string k(kind);
        first = r.ContainerType == 4 ? " Tray Tray  Cntr GrBn GrBn Gr/Bn      GrBn       Zone  Copies"
                                     : " " + k + " " + k + "  Cntr Bndl Bndl Bundle     Bndl       Zone  Copies";
        first += Spaces(46) + "Rates" + Spaces(46) + " Running";
        second = std::string(r.ContainerType == 4 ? "  Lvl Dest  Chrg Chrg Lvl  Dest       Zips                       "
                                                  : "  Lvl Dest  Chrg Chrg Lvl  Dest       Zips                       ") +
                 RateHeading + (r.ContainerType == 4 ? " Tray GrBn" : " " + k + " Bndl");
    }
    // Offset 44 is where DetailLine puts the edition: 17 + 4 + 1 + 4 + 1 + 10 + 1 + 5 + 1 columns
    // stand before it.
    if (f_.CombineLists) second.replace(44, 2, "Ed");
    b_.Add(first);
    b_.Add(second);
}

void PeriodicalsReport::AddPageFooter() {
    // No page is open at 0, so a second call after a reset adds nothing.
    if (b_.LineNo <= 0) return;
    // Worked out in signed numbers, because an unsigned difference would wrap when the texts are
    // long. With a title of 120 and texts of 20 and 24 characters, 70 blanks come first.
    const long n = static_cast<long>(b_.TitleLength) - static_cast<long>(b_.VersionText.size()) -
                   static_cast<long>(b_.ZoneChartText.size()) - 6;
    const std::string footer = Spaces(n > 0 ? static_cast<std::size_t>(n) : 0) + b_.VersionText + " " + b_.ZoneChartText;
    while (b_.LineNo < g_.PageLength) b_.Add(b_.LineNo == g_.FooterLine ? footer : " ");
}

// The post office of the statement is the default. An entry record with form 2 can replace it,
// first by its PoE office unless UseDefaultPoe is set, then by the drop shipment office when that
// ZIP has five characters. The text depends on entryId_, which TakeRecord updates, so a later page
// may name another office.
std::string PeriodicalsReport::EntryText() const {
    auto withPlus4 = [](const std::string& cityState, const std::string& zip, const std::string& plus4) {
        return cityState + " " + zip + (plus4.empty() ? std::string() : " - " + plus4);
    };
    std::string text = withPlus4(vxrt::Trim(s3541_->EntryPostOffice.View()), vxrt::Trim(f_.EntryZip.View()),
                                 vxrt::Trim(f_.EntryPlus4.View()));
    if (entryId_ == 0) return text;
    const TVxEPOSWeights* e = options_.FindApoeRecord(entryId_);
    if (!e || e->MailingFormId != 2) return text;
    const std::string entryZip = vxrt::Trim(e->PoeZip), originZip = vxrt::Trim(e->DropShipmentZip);
    if (!e->UseDefaultPoe && (entryZip.size() == 5 || originZip.size() == 5))
        return withPlus4(vxrt::Trim(e->PoeCityState), entryZip, vxrt::Trim(e->PoePlus4));
    if (originZip.size() == 5)
        return withPlus4(vxrt::Trim(e->DropShipmentCityState), originZip, vxrt::Trim(e->DropShipmentPlus4));
    return text;
}

// The entry record's edition wins only when it is marked as custom; otherwise the statement's code
// is used.
std::string PeriodicalsReport::EditionText() const {
    const TVxEPOSWeights* e = entryId_ != 0 ? options_.FindApoeRecord(entryId_) : nullptr;
    return e && e->UseCustomEdition ? e->Edition : s3541_->EditionCode.Str();
}

// Always compare with JoinsLine when changing a level here: it repeats the same groups of levels
// and checks the next ZIP against zips_, which holds this text. Level 6 shows a full ZIP only in
// container levels 15 to 17 with the tubs option on.
std::string PeriodicalsReport::ZipsText(const Rec& r) const {
    const int level = r.PackageLevel;
    const bool tubbed = level == 6 && r.ContainerLevel >= 15 && r.ContainerLevel <= 17 && f_.TubsOption;
    if (level == 4 || level == 5 || tubbed) return Fit(r.Zip.View(), 5);
    if (level == 7 || level == 9 || level == 10 || level == 11) return First3(r.Zip.View()) + "  ";
    return Spaces(5);
}

std::string PeriodicalsReport::EditionCell(const Rec& r) const {
    if (!f_.CombineLists) return "  ";
    const std::string letters = vxrt::Trim(r.ListLetters.View());
    // A single letter is set to the right of a two-column cell.
    return letters.size() == 1 ? " " + letters : letters;
}

// Resets the counters and takes the texts of the section's first line. It must run before the
// first header, which prints sortText_ and the entry office.
void PeriodicalsReport::StartSection(const Rec& s) {
    lineRow_ = pageRow_ = running_ = runningFss_ = palletRow_ = grand_ = grandFss_ = summary_ = summaryFss_ = Row{};
    lineCopies_ = runningPieces_ = chargedBundles_ = chargedContainers_ = 0;
    palletWeight_ = 0;
    sacks_ = {};
    pallets_ = {};
    bundles_ = {};
    routeCopies_ = newPageDue_ = palletClosed_ = false;
    palletCountText_.clear();
    palletWeightText_.clear();
    bundleCharge_ = containerCharge_ = Spaces(4);
    // 0 stands for nothing charged yet.
    lastBundleLabel_ = lastContainer_ = 0;
    bundleLevel_ = Fit(s.RateLevel.View(), 4);
    bundleDest_ = Fit(s.LabelText.View(), 10);
    containerLevel_ = Fit(s.ContainerRateLevel.View(), 4);
    containerDest_ = Fit(s.LabelZip.View(), 5);
    zone_ = s.LabelZoneText.Str();
    zips_ = ZipsText(s);
    edition_ = EditionCell(s);
    containerLabel_ = s.ContainerLabelNumber;
    containerColumnsDue_ = true;
    sortText_ = s.DmmNotes.Str();
    entryId_ = s.EntryRecordNumber;
}

// Each pass counts the current record, finds the next one that is not at level 18, and compares
// the two to decide which line and totals are due. The cursor is already on the next record when
// they are printed, so headings of a new page describe what follows.
void PeriodicalsReport::Section() {
    StartSection(Current());
    AddPageHeader("USPS Qualification Report", sortText_, "Detail");
    for (;;) {
        const Rec& r = Current();
        TakeRecord(r);
        std::size_t n = i_ + 1;
        // Level 18 records are passed over without being counted. The last record is kept even at
        // that level, so there is something to compare with.
        while (t_[n]->ContainerLevel == 18 && n < Last()) {
            t_[n]->SpareValueD = static_cast<std::int32_t>(n);
            ++n;
        }
        MoveTo(n);
        const Rec& next = Current();
        const bool keyChange = ListKey(next) != ListKey(r);
        const bool rateChange = next.LabelMarks.View() != r.LabelMarks.View();
        // When the next record's notes name 705.10.1, a change of LabelMarks does not end the
        // section or the page.
        const bool dmm10 = Contains(next.DmmNotes.View(), "705.10.1");
        // The line is printed before zone_ moves on to the next bundle, because DetailLine prints
        // zone_.
        if (!JoinsLine(r, next)) DetailLine(r, next);
        if (next.OriginalPackageNumber != r.OriginalPackageNumber) zone_ = next.LabelZoneText.Str();
        // The headings fit one kind of container only, so a page ends when the label's sign or the
        // container type changes. A change of pallet ends it too.
        const bool containerKind = (r.ContainerLabelNumber < 0 && next.ContainerLabelNumber >= 1) ||
                                   (next.ContainerLabelNumber < 0 && r.ContainerLabelNumber >= 1) ||
                                   next.ContainerType != r.ContainerType ||
                                   (r.ContainerType == 5 && next.ContainerNumber != r.ContainerNumber);
        const bool rateBreak = rateChange && r.LabelMarks.View() != "BC" && r.LabelMarks.View() != "AT" && !dmm10 &&
                               next.ContainerLabelNumber > 0;
        // The order matters. Page totals come first, then the pallet total, and SectionTotals
        // last, since it reads the palletClosed_ that ContainerChange sets.
        if (b_.LineNo >= g_.DetailLimit || keyChange || rateBreak || containerKind) PageTotals(next);
        if (next.ContainerNumber != r.ContainerNumber) ContainerChange(r);
        if (keyChange || (rateChange && !dmm10 && next.ContainerLabelNumber >= 1)) SectionTotals(next);
        if (newPageDue_) {
            AddPageFooter();
            b_.LineNo = 0;
            newPageDue_ = false;
            // After the end of a section no header is added; the next section or portrait report
            // writes its own.
            if (!keyChange && (dmm10 || !rateChange)) AddPageHeader("USPS Qualification Report", sortText_, "Detail");
        }
        palletClosed_ = false;
        // Updated last, because DetailLine prints the label of the finished line.
        containerLabel_ = next.ContainerLabelNumber;
        if (keyChange || i_ == Last() || (rateChange && !dmm10 && next.ContainerLevel >= 10)) {
            // Tells Run whether the zone, bundle and container reports are due.
            listChanged_ = keyChange;
            return;
        }
    }
}

// Adds one record to all counters and prepares the texts of its line. Charges are counted once per
// bundle and container, copies for every record.
void PeriodicalsReport::TakeRecord(const Rec& r) {
    if (f_.CombineLists && r.ListLetters.View() != editionCode_) {
        editionCode_ = r.ListLetters.Str();
        const std::string group = Fit(editionCode_, 2);
        // The legend is searched by its two-character key, so an edition that comes back later in
        // the section is not listed twice.
        if (std::none_of(legend_.begin(), legend_.end(), [&](const std::string& l) { return l.rfind(group, 0) == 0; }))
            AddEditionLegendLines(r);
    }
    const std::string bundleCode = vxrt::TrimRight(r.BundlePriceCode.View());
    if (!bundleCode.empty()) {
        if (r.OriginalPackageNumber != lastBundleLabel_) {
            ++chargedBundles_;
            static constexpr std::array<const char*, 6> kinds = {"MA", "AD", "3D", "5D", "CR", "FR"};
            // The kind is the third and fourth characters of the bundle code; the container code
            // below has it in the first two. The start is capped at the length because substr
            // throws when it lies beyond the end. A code with another kind is charged but enters
            // no category.
            const std::string kind(r.BundlePriceCode.View().substr(std::min<std::size_t>(2, r.BundlePriceCode.Length()), 2));
            for (std::size_t k = 0; k < kinds.size(); ++k)
                if (kind == kinds[k]) ++bundles_[k];
            bundleCharge_ = Right(chargedBundles_, 4);
        }
        lastBundleLabel_ = r.OriginalPackageNumber;
    }
    const std::string containerCode = vxrt::TrimRight(r.ContainerPriceCode.View());
    if (!containerCode.empty()) {
        if (r.ContainerNumber != lastContainer_) {
            ++chargedContainers_;
            const std::string kind(r.ContainerPriceCode.View().substr(0, 2));
            // Pallets keep 5-digit and carrier route apart, while other containers count both in
            // sacks_[3].
            if (r.ContainerType == 5) {
                static constexpr std::array<const char*, 5> kinds = {"MA", "AD", "3D", "5D", "CR"};
                for (std::size_t k = 0; k < kinds.size(); ++k)
                    if (kind == kinds[k]) ++pallets_[k];
            } else {
                if (kind == "MA") ++sacks_[0];
                else if (kind == "AD") ++sacks_[1];
                else if (kind == "3D") ++sacks_[2];
                else if (kind == "5D" || kind == "CR") ++sacks_[3];
            }
            containerCharge_ = Right(chargedContainers_, 4);
        }
        lastContainer_ = r.ContainerNumber;
    }
    lineCopies_ += AllCopies(r);
    runningPieces_ += RouteCopies(r);
    palletWeight_ += static_cast<double>(AllCopies(r)) * r.PieceWeight;
    // One record can feed two columns: 40 pieces at CR and 10 out-county pieces at 5D add 40 to
    // column 3 and 10 to column 5.
    const int in = RateColumn(r.RateCode.View()), out = RateColumn(r.OutCountyRateCode.View());
    const bool fss = r.PackageLevel == 4;
    for (Row* row : {&lineRow_, &pageRow_, &running_, &palletRow_, &grand_}) {
        (*row)[in] += r.Pieces;
        (*row)[out] += r.OutCountyPieces;
    }
    // These rows hold a part of running_ and grand_, which AddRateSummary later subtracts from
    // them.
    if (fss)
        for (Row* row : {&runningFss_, &grandFss_}) {
            (*row)[in] += r.Pieces;
            (*row)[out] += r.OutCountyPieces;
        }
    if (IsRouteCategory(r.RateCode.View()) || IsRouteCategory(r.OutCountyRateCode.View())) routeCopies_ = true;
    entryId_ = r.EntryRecordNumber;
    containerLevel_ = Fit(r.ContainerRateLevel.View(), 4);
    containerDest_ = Fit(r.LabelZip.View(), 5);
    zips_ = ZipsText(r);
    edition_ = EditionCell(r);
    groupMark_ = r.GroupFlag ? "U" : "B";
}

// Tells whether the next record is added to the line still being built. It relies on zips_ from
// TakeRecord, so it must be asked before the next record is taken. A firm record starts a new line
// even under the same bundle number.
bool PeriodicalsReport::JoinsLine(const Rec& r, const Rec& n) const {
    if (n.OriginalPackageNumber != r.OriginalPackageNumber || n.FirmFlag || ListKey(n) != ListKey(r)) return false;
    const int level = r.PackageLevel;
    if (level == 4 || level == 5) {
        if (Fit(n.Zip.View(), 5) != zips_) return false;
    } else if (level == 7 || level == 9 || level == 10 || level == 11) {
        if (First3(n.Zip.View()) + "  " != zips_) return false;
    } else if (level == 6 && r.ContainerLevel >= 15 && r.ContainerLevel <= 17 && f_.TubsOption) {
        if (Fit(n.Zip.View(), 5) != zips_) return false;
    }
    // In a level 13 container a 3-digit bundle also stops when the next prefix differs from the
    // one its label begins with.
    if (r.ContainerLevel == 13 && level == 7 && First3(n.Zip.View()) != First3(r.LabelText.View())) return false;
    return true;
}

void PeriodicalsReport::DetailLine(const Rec& r, const Rec& n) {
    std::string labelText;
    if (containerLabel_ < 0) {
        labelText = Spaces(4);
        // A bundle text that begins with neither a digit nor F gets the container ZIP before it,
        // as no container columns are printed: 5 + 1 + 4 characters fill the 10 columns.
        const char c = bundleDest_.empty() ? ' ' : bundleDest_[0];
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != 'F') bundleDest_ = containerDest_ + " " + bundleDest_.substr(0, 4);
    } else {
        labelText = Right(containerLabel_, 4);
    }
    // A blank level marks a continuation line, which must not repeat the charge number.
    if (vxrt::Trim(bundleLevel_).empty()) bundleCharge_ = Spaces(4);
    const std::string containerColumns = containerColumnsDue_ && containerLabel_ >= 0
                                             ? " " + containerLevel_ + " " + containerDest_ + " " + containerCharge_ + " "
                                             : Spaces(17);
    b_.Add(containerColumns + bundleCharge_ + " " + bundleLevel_ + " " + bundleDest_ + " " + zips_ + " " + Fit(edition_, 3) +
           "  " + Fit(zone_, 3) + "  " + Right(lineCopies_, 7) + RateCells(lineRow_) + Right(runningPieces_, 7) + " " +
           labelText + " " + Right(r.OriginalPackageNumber, 4) + " " + groupMark_);
    lineCopies_ = 0;
    lineRow_ = Row{};
    // A bundle is named on its first line only, so its columns are blanked when the next record
    // continues it. Firm bundles are left out of this, and each of them is named.
    const bool sameBundle = n.RateLevel.View() == r.RateLevel.View() && bundleLevel_ != "FIRM" &&
                            n.LabelText.View() == r.LabelText.View() &&
                            n.OriginalPackageNumber == r.OriginalPackageNumber && ListKey(n) == ListKey(r) &&
                            n.LabelMarks.View() == r.LabelMarks.View();
    if (sameBundle) {
        if (!n.FirmFlag) {
            bundleLevel_ = bundleCharge_ = containerCharge_ = Spaces(4);
            bundleDest_ = Spaces(10);
        }
    } else {
        bundleLevel_ = Fit(n.RateLevel.View(), 4);
        bundleDest_ = Fit(n.LabelText.View(), 10);
        bundleCharge_ = Spaces(4);
    }
    if (n.ContainerNumber != r.ContainerNumber) containerCharge_ = Spaces(4);
    containerColumnsDue_ = false;
}

void PeriodicalsReport::PageTotals(const Rec& n) {
    b_.Add(" ");
    // The lead is 11 + 18 + 32 = 61 wide, the same as the columns before the rates in DetailLine.
    // The pallet and section totals reach 61 as well.
    b_.Add(Spaces(11) + "*****  Page Totals" + Spaces(16 + 10 + 6) + RateCells(pageRow_));
    pageRow_ = Row{};
    // The page is only marked as due, because the pallet and section totals may still have to go
    // on it.
    containerColumnsDue_ = newPageDue_ = true;
    bundleLevel_ = Fit(n.RateLevel.View(), 4);
    bundleDest_ = Fit(n.LabelText.View(), 10);
    // If the bundle goes on over the page, its charge number is shown again. A new charged bundle
    // gets its own number from TakeRecord.
    if (!vxrt::Trim(n.BundlePriceCode.View()).empty()) bundleCharge_ = Right(chargedBundles_, 4);
    if (!vxrt::Trim(n.ContainerPriceCode.View()).empty()) containerCharge_ = Right(chargedContainers_, 4);
}

// Non-pallet containers only get a blank line and a reset weight. A pallet gets its total and rate
// summary and is followed by a new page.
void PeriodicalsReport::ContainerChange(const Rec& r) {
    b_.Add(" ");
    containerColumnsDue_ = true;
    if (r.ContainerType == 5) {
        const std::int64_t count = SumOf(palletRow_, 1, 14);
        b_.Add(Spaces(13) + "**Pallet Total " + Spaces(17 + 10 + 6) + RateCells(palletRow_) + Right(count, 7));
        palletRow_ = Row{};
        // running_ is cleared after each pallet, so at this point it holds the pallet's counts and
        // can serve as the summary.
        summary_ = running_;
        summaryFss_ = runningFss_;
        if (b_.LineNo > 45) NewDetailPage();
        const std::string weight = Fixed(palletWeight_, 9, 4);
        palletWeightText_ = "Pallet Weight:  " + weight;
        palletCountText_ = "Pallet Count:  " + U9(count);
        // The grand weight adds the weights as printed.
        grandPalletWeight_ += std::strtod(weight.c_str(), nullptr);
        AddRateSummary();
        palletClosed_ = true;
        palletWeightText_.clear();
        // Cleared only after the summary; grand_ goes on collecting for the section totals.
        running_ = runningFss_ = Row{};
        NewDetailPage();
        // The new page is already open, so the one PageTotals asked for is cancelled.
        newPageDue_ = false;
    }
    palletWeight_ = 0;
}

void PeriodicalsReport::SectionTotals(const Rec& n) {
    b_.Add(" ");
    // When a pallet was closed in this pass, running_ is already empty and the section's figures
    // are in grand_.
    b_.Add(Spaces(13) + "******** Totals" + Spaces(17 + 10 + 6) + RateCells(palletClosed_ ? grand_ : running_) +
           Right(runningPieces_, 7));
    if (b_.LineNo > g_.TotalsLimit) NewDetailPage();
    if (palletClosed_) {
        summary_ = grand_;
        summaryFss_ = grandFss_;
        palletWeightText_ = "Grand Total Pallet Weight:  " + Fixed(grandPalletWeight_, 9, 4);
        palletCountText_ = "Grand Total Pallet Count:  " + U9(SumOf(grand_, 1, 14));
    } else {
        summary_ = running_;
        summaryFss_ = runningFss_;
        palletWeightText_.clear();
        palletCountText_.clear();
    }
    AddRateSummary();
    AddContainerSummary();
    if (!palletClosed_) running_ = runningFss_ = Row{};
    sacks_ = {};
    pallets_ = {};
    bundles_ = {};
    if (palletClosed_) runningPieces_ = 0;
    // Must print before the legend is replaced by the heading and the first edition of the next
    // section.
    if (f_.CombineLists) PrintLegend();
    legend_ = {LegendHead};
    // The end marker opens no section, so no edition is listed for it.
    if (!IsEndMarker(n)) {
        AddEditionLegendLines(n);
        editionCode_ = n.ListLetters.Str();
    }
}

// Prints whatever the caller has put in summary_ and summaryFss_, for a pallet or a section. Each
// group gives the summaryFss_ part first and the remainder second.
void PeriodicalsReport::AddRateSummary() {
    auto fss = [&](std::initializer_list<int> columns) {
        std::int64_t s = 0;
        for (int c : columns) s += summaryFss_[c];
        return s;
    };
    auto other = [&](std::initializer_list<int> columns) {
        std::int64_t s = 0;
        for (int c : columns) s += summary_[c] - summaryFss_[c];
        return s;
    };
    auto group = [&](const char* label, std::initializer_list<int> columns) {
        return Fit(label, 28) + Count6(fss(columns)) + " " + Count6(other(columns));
    };
    const std::string blank = Spaces(41), gap = Spaces(3);
    const std::string head = "   FSS  Other";
    b_.Add(" ");
    b_.Add(Fit("Rate Summary", 28) + head + gap + Spaces(28) + head + gap + Spaces(28) + head);
    b_.Add(" ");
    b_.Add(group("Auto 5-Digit (5B)", {9}) + gap + group("Firm", {4}) + gap + group("Saturation PR", {1}));
    b_.Add(group("Auto 3-Digit (3B)", {10}) + gap + group("PrS 5-Digit (5D)", {5}) + gap + group("High Density PR", {2}));
    b_.Add(group("Auto AADC (AB)", {11}) + gap + group("PrS 3-Digit (3D)", {6}) + gap + group("Basic PR", {3}));
    b_.Add(group("Auto MADC (MB)", {12}) + gap + group("PrS ADC (AD)", {7}) + gap + blank);
    b_.Add(group("Auto Basic (BB)", {14}) + gap + group("PrS MADC (MD)", {8}) + gap + group("            Total ", {1, 2, 3}));
    b_.Add(blank + gap + group("PrS Basic (BS)", {13}) + gap + blank);
    b_.Add(group("            Total ", {9, 10, 11, 12, 14}) + gap + group("", {13}) + gap + blank);
    // The pallet texts stand to the right of the table. They are empty in a section that does not
    // close on a pallet, as SectionTotals clears them.
    b_.Add(blank + gap + group("            Total ", {4, 5, 6, 7, 8, 13}) + gap + blank + Spaces(7) + palletCountText_);
    b_.Add(blank + gap + blank + gap + blank + Spaces(7) + palletWeightText_);
    b_.Add(" ");
}

void PeriodicalsReport::AddContainerSummary() {
    auto pair = [](const char* label, std::int64_t count) { return Fit(label, 35) + Count6(count); };
    const std::string blank = Spaces(41), gap = Spaces(3);
    // The totals add the categories shown, so a charged item of another kind is not in them. The
    // lambda is generic because the three arrays differ in length.
    auto sum = [](const auto& counters) {
        std::int64_t s = 0;
        for (auto c : counters) s += c;
        return s;
    };
    b_.Add(" ");
    b_.Add(" ");
    b_.Add(Fit("Container Summary", 31) + "Tubs/Sacks" + gap + Spaces(34) + "Pallets" + gap + Fit("Bundle Summary", 34) +
           "Bundles");
    b_.Add(" ");
    b_.Add(pair("Mixed ADC", sacks_[0]) + gap + pair("Mixed ADC", pallets_[0]) + gap + pair("Mixed ADC", bundles_[0]));
    b_.Add(pair("ADC", sacks_[1]) + gap + pair("ADC", pallets_[1]) + gap + pair("ADC", bundles_[1]));
    b_.Add(pair("3-Digit/SCF", sacks_[2]) + gap + pair("3-Digit/SCF", pallets_[2]) + gap + pair("3-Digit", bundles_[2]));
    b_.Add(pair("5-Digit/Carrier Route", sacks_[3]) + gap + pair("5-Digit", pallets_[3]) + gap +
           pair("5-Digit", bundles_[3]));
    b_.Add(blank + gap + pair("Carrier Route", pallets_[4]) + gap + pair("Carrier Route", bundles_[4]));
    b_.Add(blank + gap + blank + gap + pair("Firm ", bundles_[5]));
    b_.Add(blank + gap + blank + gap + blank);
    b_.Add(pair("             Total ", sum(sacks_)) + gap + pair("            Total ", sum(pallets_)) + gap +
           pair("            Total ", sum(bundles_)));
    b_.Add(blank + gap + blank + gap + blank);
    b_.Add(" ");
}

// Writes one legend line per insert name, or a single base list line when there is none. Each line
// begins with the edition letters padded to three, the key by which TakeRecord and PrintLegend
// recognise the group.
void PeriodicalsReport::AddEditionLegendLines(const Rec& r) {
    std::string edition = vxrt::Trim(s3541_->EditionCode.View());
    if (r.EntryRecordNumber != 0)
        if (const TVxEPOSWeights* e = options_.FindApoeRecord(r.EntryRecordNumber); e && e->UseCustomEdition)
            edition = e->Edition;
    const std::string letters = r.ListLetters.Str();
    std::string prefix = Fit(letters, 3) + Spaces(7) + Fit(letters, 2) + Spaces(8) + Fit(edition, 15) + Spaces(10) +
                         Fit("L " + std::to_string(r.ListNumber), 5) + Spaces(11);
    const std::size_t prefixLength = prefix.size();
    std::int32_t cursor = 0;
    std::string name;
    // The cursor is handed back on each call to step to the next name, and an empty name ends the
    // list.
    options_.GetInsertName(r.InsertId, r.SubListNumber, cursor, name);
    if (name.empty()) {
        legend_.push_back(prefix + "Base List - no inserts");
        return;
    }
    while (!name.empty()) {
        legend_.push_back(prefix + name);
        // Further names repeat only the letters, padded to the same length, so they stay in the
        // group and stand under the first name.
        prefix = Fit(letters, prefixLength);
        options_.GetInsertName(r.InsertId, r.SubListNumber, cursor, name);
    }
}

void PeriodicalsReport::PrintLegend() {
    auto heading = [&] {
        AddPageFooter();
        b_.LineNo = 0;
        AddPageHeader("USPS Qualification Report", sortText_, "ZoneSum");
        b_.Add("Edition Code Legend ");
        b_.Add("");
    };
    heading();
    for (std::size_t k = 0; k < legend_.size(); ++k) {
        const std::string group = legend_[k].substr(0, 2);
        if (k == 0 || group != legend_[k - 1].substr(0, 2)) {
            std::size_t size = 0;
            while (k + size < legend_.size() && legend_[k + size].substr(0, 2) == group) ++size;
            if (b_.LineNo + static_cast<int>(size) > 60) heading();
            b_.Add("");
        }
        // Drops the three-character key; an entry with nothing after it becomes an empty line.
        b_.Add(legend_[k].size() > 3 ? legend_[k].substr(3, 200) : std::string());
    }
}

// Pads the page to its full length as AddPageFooter does, but the footer carries the version text
// alone.
void PeriodicalsReport::FillRoutePage() {
    while (b_.LineNo < g_.PageLength) b_.Add(b_.LineNo == g_.FooterLine ? b_.VersionText : " ");
}

// Levels 1 to 3 set the label; another level keeps the one from the line before. At level 2 the
// limit lies between 124 and 125 copies.
void PeriodicalsReport::RouteLine(const std::string& key, int level, std::int64_t copies, std::int64_t deliveries,
                                  bool residential) {
    if (level == 1) routeLabel_ = residential ? "90% Residential Saturation" : "Saturation";
    else if (level == 2) routeLabel_ = copies > 124 ? "High Density 125 or greater" : "High Density 25% or greater";
    else if (level == 3) routeLabel_ = "Basic Postal Route";
    b_.Add(RouteLineText(key, copies, deliveries, routeLabel_));
    routeLineWritten_ = true;
    // The next page is opened at once, not when another line comes, so the caller can go on adding
    // lines.
    if (b_.LineNo == g_.DetailLimit) {
        FillRoutePage();
        b_.LineNo = 0;
        AddPageHeader("USPS Qualification Report", sortText_, "CarRoute");
    }
}

// Sorts the section's records of level 3 and below by ZIP and route, then adds up the copies of
// each route and writes a line when the route changes. Only pointers are sorted, so the table
// keeps its order.
void PeriodicalsReport::CarrierRouteReport() {
    std::vector<const Rec*> scratch;
    for (std::size_t k = sectionFirst_; k < i_; ++k)
        if (t_[k]->PackageLevel <= 3) scratch.push_back(t_[k]);
    if (scratch.empty()) return;
    // A stable sort leaves records that compare equal in table order.
    std::stable_sort(scratch.begin(), scratch.end(),
                     [](const Rec* a, const Rec* b) { return CompareByZipAndRoute(*a, *b) < 0; });
    const Rec& first = *scratch.front();
    std::string key = RouteKey(first);
    int level = first.PackageLevel;
    std::int64_t deliveries = first.RouteDeliveries, copies = 0;
    std::string lastRate = first.LabelMarks.Str();
    int lastType = first.ContainerType;
    bool residential = first.RouteFlag;
    routeLineWritten_ = false;
    routeLabel_.clear();
    b_.LineNo = 0;
    AddPageHeader("USPS Qualification Report", sortText_, "CarRoute");
    // The loop looks at pairs and stops one short of the end, so the last record is handled inside
    // the final pass. With A 10, A 15 and B 7 it writes A with 25 copies, then B with 7.
    for (std::size_t k = 0; k + 1 < scratch.size(); ++k) {
        const Rec& r = *scratch[k];
        if (k > 0 && ListKey(r) != ListKey(*scratch[k - 1])) break;
        if (r.LabelMarks.View() != lastRate && r.ContainerType != 5 && lastType != 5) break;
        if (RouteKey(r) == key && level < 4) copies += RouteCopies(r);
        lastRate = r.LabelMarks.Str();
        lastType = r.ContainerType;
        residential = r.RouteFlag;
        const Rec& n = *scratch[k + 1];
        if (RouteKey(n) != key && level < 4) RouteLine(key, level, copies, deliveries, residential);
        if (k + 2 == scratch.size()) {
            // The last record either opens a route of its own or completes the present one.
            copies = RouteKey(n) != key ? RouteCopies(n) : copies + RouteCopies(n);
            level = n.PackageLevel;
            deliveries = n.RouteDeliveries;
            key = RouteKey(n);
            RouteLine(key, level, copies, deliveries, residential);
        }
        // Starts the next route at 0, since the next pass adds that record's copies itself.
        if (RouteKey(n) != key && ListKey(n) == ListKey(r) && n.LabelMarks.View() == r.LabelMarks.View()) {
            level = n.PackageLevel;
            deliveries = n.RouteDeliveries;
            key = RouteKey(n);
            copies = 0;
        }
    }
    // A single record has no pair, so the loop never runs and its line is written here.
    if (scratch.size() == 1) RouteLine(key, level, RouteCopies(first), deliveries, residential);
    if (!routeLineWritten_) {
        b_.Add(" ");
        b_.Add("No Postal Route Packages in this List");
    }
    FillRoutePage();
}

// First counts the copies from listFirst_ up to the cursor by 3-digit prefix and zone, then prints
// the prefixes that have any. It leaves the list's sums in zoneTotals_ for ZoneSummary.
void PeriodicalsReport::ZoneDetail() {
    pageNo_ = 0;
    b_.LineNo = 0;
    // Counters per 3-digit prefix: 1 to 13 the zones, 15 the running total.
    // They hold 32 bits, so a large list does not wrap.
    std::vector<std::array<std::uint32_t, 16>> cells(1000);
    AddPageHeader("USPS Zone Detail", sortText_, "ZoneDtl");
    static constexpr std::array<const char*, 11> outsideZones = {"DDU", "SCF", "DADC", "1/2", "3", "4",
                                                                 "5",   "6",   "7",    "8",   "9"};
    for (std::size_t k = listFirst_; k < i_; ++k) {
        const Rec& r = *t_[k];
        const std::string_view zip = r.Zip.View();
        // Only ZIPs that begin with three digits are counted; std::stoi would throw on text
        // without a number, and the result must be an index below 1000.
        if (!(zip < std::string_view("XXXXXX")) || zip.size() < 3 ||
            !std::all_of(zip.begin(), zip.begin() + 3, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        auto& cell = cells[static_cast<std::size_t>(std::stoi(std::string(zip.substr(0, 3))))];
        const std::string in = vxrt::Trim(r.InCountyZoneText.View()), out = vxrt::Trim(r.ZoneText.View());
        const auto inCopies = static_cast<std::uint32_t>(r.Pieces + r.FirmCopies);
        if (in == "ICD") cell[1] += inCopies;
        else if (in == "IC") cell[2] += inCopies;
        // The outside zones follow the two in-county ones, so the offset is 3: zone 1/2 is entry 3
        // and goes to slot 6. A zone not in the list adds nothing.
        for (std::size_t z = 0; z < outsideZones.size(); ++z)
            if (out == outsideZones[z]) cell[3 + z] += static_cast<std::uint32_t>(r.OutCountyPieces + r.OutCountyFirmCopies);
    }
    std::array<std::int64_t, 16> pageTotals{};
    zoneTotals_ = {};
    std::uint32_t running = 0;
    auto cellsText = [](const auto& counts) {
        std::string text = CountCell(counts[1], 6);
        for (int z = 2; z <= 13; ++z) text += " " + CountCell(counts[z], 6);
        return text + " " + CountCell(counts[15], 6);
    };
    for (int n = 1; n <= 999; ++n) {
        auto& cell = cells[static_cast<std::size_t>(n)];
        if (std::any_of(cell.begin() + 1, cell.begin() + 14, [](std::uint32_t c) { return c != 0; })) {
            for (int z = 1; z <= 13; ++z) running += cell[z];
            // The last column runs on from row to row: 12 copies for one prefix and 8 for the next
            // show 12 and 20.
            cell[15] = running;
            for (int z = 1; z <= 13; ++z) {
                pageTotals[z] += cell[z];
                zoneTotals_[z] += cell[z];
            }
            // Assigned, not added, because the value is already cumulative.
            pageTotals[15] = zoneTotals_[15] = cell[15];
            // A new page is opened only when there is a row to put on it.
            if (b_.LineNo == 0) AddPageHeader("USPS Zone Detail", sortText_, "ZoneDtl");
            b_.Add(" " + Zeros(n, 3) + Spaces(4) + cellsText(cell));
        }
        // The last prefix always closes the report, even if it has no copies itself.
        if (b_.LineNo >= g_.DetailLimit || n == 999) {
            b_.Add(" ");
            b_.Add("PG TTLS " + cellsText(pageTotals));
            pageTotals = {};
            if (n == 999) {
                b_.Add(" ");
                b_.Add("ZN TTLS " + cellsText(zoneTotals_));
            }
            AddPageFooter();
            b_.LineNo = 0;
        }
    }
}

void PeriodicalsReport::ZoneSummary() {
    b_.LineNo = 0;
    AddPageHeader("USPS Zone Summary", sortText_, "ZoneSum");
    static constexpr std::array<const char*, 13> labels = {"ICD", "IC", "DDU", "SCF", "DADC", "1/2", "3",
                                                           "4",   "5",  "6",   "7",   "8",    "9"};
    b_.Add("Zone                Total Copies");
    b_.Add("--------------------------------");
    // Labels count from 0 and zone slots from 1. The total below comes from slot 15, where
    // ZoneDetail left its last running value.
    for (std::size_t z = 0; z < labels.size(); ++z) b_.Add(Fit(labels[z], 26) + Count6(zoneTotals_[z + 1]));
    b_.Add(" ");
    b_.Add("--------------------------------");
    b_.Add("Total Copies              " + Count6(zoneTotals_[15]));
    AddPageFooter();
}

std::string PeriodicalsReport::ContainerTypeText(const Rec& r) const {
    // Each text is nine characters wide, so the report columns after it stay in place.
    switch (r.ContainerType) {
        case 0: return "Sack     ";
        case 4: return "Flat Tray";
        case 5: return "Pallet   ";
        default: return "Bad      ";
    }
}

// Prints a bundle from its first record with the copies BundleReport has added up. It opens a page
// when none is open, so the caller only has to close full ones.
void PeriodicalsReport::BundleLine(const Rec& r, std::int64_t copies, bool last) {
    if (b_.LineNo == 0) AddPageHeader("USPS Periodical - Outside County Bundle Report", "", "BundleReport");
    const std::string container = r.ContainerLabelNumber >= 1 ? Right(r.ContainerLabelNumber, 6) : Spaces(6);
    const std::string type = r.ContainerLabelNumber < 0 ? "None     " : ContainerTypeText(r);
    const std::string level = r.ContainerLabelNumber < 1 ? Spaces(4) : Fit(r.ContainerRateLevel.View(), 4);
    std::string zip = r.ContainerLabelNumber > 0 || vxrt::Trim(r.RateLevel.View()) != "CRD"
                          ? RightText(vxrt::Trim(r.LabelText.View()), 10)
                          : Fit(r.Zip.Str() + " " + r.LabelText.Str(), 10);
    std::string bundleLevel = Fit(r.RateLevel.View(), 4), rate, charge = " ", count = Spaces(6);
    // A grouped record is charged only if it is a firm bundle, and a price code is needed in
    // either case.
    const bool charged = (!r.GroupFlag || r.FirmFlag) && !vxrt::Trim(r.BundlePriceCode.View()).empty();
    if (charged) {
        rate = Fit(r.OutCountyRateCode.View(), 5);
        charge = "X";
        count = Right(++chargedBundles_, 6);
    } else {
        // An uncharged bundle shows the out-county rate if it has such pieces, else the in-county
        // rate, else the rate text of the line before.
        rate = r.OutCountyPieces != 0 ? Fit(r.OutCountyRateCode.View(), 5)
               : r.Pieces != 0        ? Fit(r.RateCode.View(), 5)
                                      : lastRateText_;
        if (last) {
            zip = Spaces(10);
            bundleLevel = Spaces(4);
            rate = Spaces(5);
        }
    }
    lastRateText_ = rate;
    b_.Add(Spaces(3) + container + Spaces(2) + type + Spaces(3) + level + Spaces(5) + zip + Spaces(3) + bundleLevel +
           Spaces(6) + rate + Spaces(5) + Right(copies, 5) + Spaces(7) + charge + Spaces(8) + count);
}

void PeriodicalsReport::BundleReport() {
    b_.LineNo = 0;
    pageNo_ = 0;
    AddPageHeader("USPS Periodical - Outside County Bundle Report", "", "BundleReport");
    // The counter that numbered charges in the detail pages starts again, so this report counts
    // from 1.
    chargedBundles_ = 0;
    lastRateText_ = Spaces(5);
    const Rec* bundle = t_[listFirst_];
    std::int32_t lastLabel = bundle->OriginalPackageNumber;
    std::int64_t bundleCopies = 0, listCopies = 0;
    // A bundle's line can be written only when the next bundle begins, as its copies are not known
    // before. The last one is therefore written after the loop.
    for (std::size_t k = listFirst_; k < i_; ++k) {
        const Rec& r = *t_[k];
        if (r.PackageLevel == 12) continue;
        // The list's first record opens the first bundle; a firm record there has no line before it.
        if (k != listFirst_ && (r.OriginalPackageNumber != lastLabel || r.FirmFlag)) {
            BundleLine(*bundle, bundleCopies, false);
            if (b_.LineNo >= g_.DetailLimit) {
                AddPageFooter();
                b_.LineNo = 0;
            }
            lastLabel = r.OriginalPackageNumber;
            bundle = &r;
            bundleCopies = AllCopies(r);
        } else {
            bundleCopies += AllCopies(r);
        }
        listCopies += AllCopies(r);
    }
    BundleLine(*bundle, bundleCopies, true);
    b_.Add(" ");
    // The blanks repeat the widths of BundleLine's columns, which puts the total under the copies.
    b_.Add(Spaces(3) + Spaces(6) + Spaces(2) + Spaces(9) + Spaces(3) + Spaces(4) + Spaces(2) + Spaces(10) + Spaces(3) +
           Spaces(4) + Spaces(6) + "Total" + Spaces(5) + Right(listCopies, 5) + Spaces(7) + " " + Spaces(8) + Spaces(6));
    AddPageFooter();
}

void PeriodicalsReport::ContainerReport() {
    b_.LineNo = 0;
    pageNo_ = 0;
    AddPageHeader("USPS Periodical - Outside County Container Report", "", "ContainerReport");
    std::int32_t lastLabel = -1;
    std::int64_t charged = 0;
    for (std::size_t k = listFirst_; k < i_; ++k) {
        const Rec& r = *t_[k];
        // A container is listed at its first record; only neighbouring records with the same label
        // are joined. Unlabelled records and those at level 18 are left out.
        if (r.ContainerLabelNumber == lastLabel || r.ContainerLabelNumber <= 0 || r.ContainerLevel == 18) continue;
        if (b_.LineNo == 0) AddPageHeader("USPS Periodical - Outside County Container Report", "", "ContainerReport");
        lastLabel = r.ContainerLabelNumber;
        const std::string code = vxrt::TrimRight(r.ContainerPriceCode.View());
        std::string entry = Spaces(6);
        // In a code of four characters the last two name the entry: one ending in DU gives DDU and
        // one ending in PE gives origin. For other codes the blank entry sends the choice to the
        // ZIP comparison below.
        if (code.size() == 4) {
            if (code.substr(2, 2) == "PE") entry = "origin";
            else if (code.substr(2, 2) == "DU") entry = "DDU   ";
        }
        if (entry == Spaces(6)) entry = options_.IsEntryOfficeZip(r.Zip.View(), r.ListEntryZip.View()) ? "DDU   " : "origin";
        const bool isCharged = !vxrt::Trim(code).empty();
        if (isCharged) ++charged;
        b_.Add(Spaces(3) + Right(r.ContainerLabelNumber, 6) + Spaces(2) + ContainerTypeText(r) + Spaces(5) +
               Fit(r.ContainerRateLevel.View(), 4) + Spaces(4) + entry + Spaces(8) + (isCharged ? "X" : " ") + Spaces(5) +
               (isCharged ? Right(charged, 6) : Spaces(6)));
        // LineNo 0 lets the next container open a page, and the last test in the method then adds
        // no footer to a page already closed.
        if (b_.LineNo >= g_.DetailLimit) {
            AddPageFooter();
            b_.LineNo = 0;
        }
    }
    if (b_.LineNo > 0) AddPageFooter();
}

}  // namespace

// The report object lives for this one call, so no counters pass from one build to the next.
void BuildPeriodicalsReport(TVxQualificationBuild& build) { PeriodicalsReport(build).Run(); }
