// The First-Class Mail qualification report, flats and letters: one detail
// line per bundle group with its pallet, tray and rate counts, page totals,
// pallet totals and the totals of each rate-code group, each followed by a
// rate summary. A list starts its own pages; one that does not qualify gets
// the notice page instead.
#include <array>
#include <cstdio>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/outputs/VxFixedText.h"
#include "presort/outputs/VxQualificationReport.h"

namespace {

using Rec = TVxPostalSortTableRec;
// Pieces per rate index 1 to 12 (entry 5 is never filled).
using Counts = std::array<std::int64_t, 21>;

// The value is printed as unsigned 32-bit, so 42 gives "   42" and a negative count a large
// number. Ten digits and the terminator fit the buffer.
std::string U5(std::int64_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%5u", static_cast<unsigned>(v));
    return text;
}

// The cell texts of one record.
struct Cells {
    // TraySize starts as a blank because FillCells leaves it alone for a container type outside
    // its table; the other cells are set for each record.
    std::string PalletNo, PalletLevel, PalletZip, TrayNo, TraySize = " ", TrayLevel, OneBlank = " ", TrayZip, Group;
};

// Walks the table one record ahead of its output: a detail line can be written only once the next
// record shows that the bundle group has ended. By then cur_ holds the next record's cells, so the
// line is printed from prev_. Pieces go into six counters at once, and each is cleared when its
// own total has been written.
class FirstClassReport {
public:
    // The options must have current sort flags, as they are dereferenced here. The report keeps
    // references into the build, which has to outlive it. Without a 3600 section s_ stays null and
    // Run stops at the first list that would need it.
    FirstClassReport(TVxQualificationBuild& build, bool letters)
        : b_(build), t_(build.Table), f_(*build.Ctx.OptionsList->CurrentSortFlags()), letters_(letters) {
        const TVxPostalSortOptionsList& options = *build.Ctx.OptionsList;
        if (options.HasSection(otUsps3600)) s_ = options.CurrentAs<TVxUSPS3600Data>(otUsps3600);
    }

    void Run();

private:
    // Wraps around on an empty table, which is why Run returns early for one.
    std::size_t Last() const { return t_.size() - 1; }
    const Rec& Current() const { return *t_[i_]; }
    // Leaves in each visited record its index in the table.
    void MoveTo(std::size_t index) {
        i_ = index;
        t_[i_]->SpareValueD = static_cast<std::int32_t>(i_);
    }
    // Stops at the last record whatever its kind, so the index never leaves the table.
    void PassPseudoRecords() {
        while (IsPseudoRecord(Current()) && i_ < Last()) MoveTo(i_ + 1);
    }
    void GroupStart();
    int RateIndex(std::string_view category) const;
    // Letters are grouped by package number alone; flats also need the same label text, so one
    // package number can give several lines.
    bool SameBundle(const Rec& r) const {
        return r.OriginalPackageNumber == bundleLabel_ && (letters_ || r.LabelText.View() == route_);
    }
    void FillCells(const Rec& r);
    void AddPageHeader();
    void DetailLine();
    std::string RateColumns(const Counts& c) const;
    void TotalLine(const std::string& label, const Counts& c);
    void PageTotals();
    void Totals();
    void PalletTotals();
    void StartTray(const Rec& r);
    void AddRateSummary(const Counts& c, bool palletLine);
    // The footer is added while LineNo still holds the old page's count; the header then counts
    // from zero.
    void NewPage() {
        AddQualPageFooter(b_);
        b_.LineNo = 0;
        AddPageHeader();
    }

    TVxQualificationBuild& b_;
    const TVxQualTable& t_;
    const TVxSortFlags& f_;
    const TVxUSPS3600Data* s_ = nullptr;
    const bool letters_;

    std::size_t i_ = 0;
    std::uint32_t pageNo_ = 0;
    // curList_ and prevList_ follow the record last counted, while the labels name the bundle and
    // tray being collected. They are moved on only after the detail line that prints them.
    std::int32_t curList_ = -1, prevList_ = 0, bundleLabel_ = 0, trayLabel_ = 0;
    std::string rate_, route_, thirdLine_;
    // running_ counts pieces since the last pallet or group total and is not cleared by a page
    // total.
    std::int64_t running_ = 0, trayCount_ = 0;
    // Whether the next detail line repeats the pallet and tray cells. Both are set again after
    // page totals, so a new page does not begin with a bare group line.
    bool newTray_ = true, newPallet_ = true;
    Cells cur_, prev_;
    Counts detail_{}, page_{}, group_{}, groupSummary_{}, pallet_{}, palletSummary_{};
};

// A code that is not listed counts as index 1, so its pieces still reach the totals. "Res" and
// "SnP" depend on the shape: 7 and 8 for letters, 1 and 7 for flats.
int FirstClassReport::RateIndex(std::string_view category) const {
    const std::string c = vxrt::TrimRight(category);
    if (c == "5B") return 1;
    if (c == "3B") return 2;
    if (c == "AB") return 3;
    if (c == "MB") return 4;
    if (c == "Pre") return 6;
    if (c == "Res") return letters_ ? 7 : 1;
    if (c == "SnP") return letters_ ? 8 : 7;
    return 1;
}

// Runs once per list. The page number starts at 0 because AddPageHeader raises it before printing.
void FirstClassReport::GroupStart() {
    curList_ = prevList_ = Current().ListNumber;
    running_ = 0;
    detail_ = page_ = group_ = groupSummary_ = pallet_ = palletSummary_ = Counts{};
    b_.LineNo = 0;
    pageNo_ = 0;
    newTray_ = newPallet_ = true;
}

// Each pass of the outer loop handles one list. The inner loop runs through rate-code changes
// within the list, since rate_ is brought up to date at its end, and leaves when the list number
// changes.
void FirstClassReport::Run() {
    if (t_.empty()) return;
    MoveTo(0);
    while (!IsEndMarker(Current())) {
        PassPseudoRecords();
        if (IsEndMarker(Current())) break;
        GroupStart();
        if (!ListQualifies(b_.Ctx, prevList_)) {
            AddListNotice(b_, prevList_, "                to meet First Class mail requirements.");
            while (Current().ListNumber == prevList_ && i_ < Last()) MoveTo(i_ + 1);
            continue;  // the next list begins its own pass, with its own test
        }
        // The page header reads s_, so without statement data the report ends here; notices for
        // earlier lists stay in the text.
        if (!s_) return;
        const Rec& first = Current();
        rate_ = first.LabelMarks.Str();
        thirdLine_ = letters_ ? (std::string("Letters ") + first.DmmNotes.Str()).substr(0, 38)
                              : (std::string("Flats ") + first.DmmNotes.Str()).substr(0, 36);
        // Keeps the last tray size of the list before from showing in this one.
        cur_.TraySize = " ";
        AddPageHeader();
        FillCells(first);
        prev_ = cur_;
        ++trayCount_;
        trayLabel_ = first.ContainerLabelNumber;
        bundleLabel_ = first.OriginalPackageNumber;
        route_ = first.LabelText.Str();
        PassPseudoRecords();
        while (i_ < Last() && Current().ListNumber == curList_ && Current().LabelMarks.View() == rate_) {
            const Rec& r = Current();
            if (SameBundle(r)) {
                running_ += r.Pieces;
                const int index = RateIndex(r.RateCode.View());
                for (Counts* c : {&detail_, &page_, &group_, &groupSummary_, &pallet_, &palletSummary_})
                    (*c)[index] += r.Pieces;
            }
            curList_ = prevList_ = r.ListNumber;
            // The cells must be saved before moving on, as the detail line describes the record
            // just counted.
            prev_ = cur_;
            MoveTo(i_ + 1);
            PassPseudoRecords();
            const Rec& n = Current();
            FillCells(n);
            const bool listChange = n.ListNumber != curList_, rateChange = n.LabelMarks.View() != rate_;
            // While the bundle goes on, nothing is written. With pallets, a change of pallet ends
            // the line even inside one bundle, so that no line mixes two pallets.
            if (SameBundle(n) && !listChange && !rateChange && (!f_.UsePallets || cur_.PalletNo == prev_.PalletNo))
                continue;
            DetailLine();
            if (n.ContainerLabelNumber != trayLabel_) StartTray(n);
            // The old pallet's tray count is still needed for its summary. StartTray therefore
            // leaves it alone when the pallet changes, and it is set to 1, for the new pallet's
            // first tray, after PalletTotals. Without pallets both cells are blank and this never
            // runs.
            if (cur_.PalletNo != prev_.PalletNo) {
                PalletTotals();
                trayCount_ = 1;
            }
            // PalletTotals may already have written the page totals; page_ is then zero and
            // nothing is added twice. The last group gets its totals only if the end record
            // differs in list number or LabelMarks.
            if (b_.LineNo >= 80 || listChange || rateChange) PageTotals();
            if (listChange || rateChange) {
                Totals();
                // At the end record rate_ keeps the old code, so the header test below fails and
                // no empty page is opened behind the report.
                if (!IsEndMarker(n)) rate_ = n.LabelMarks.Str();
            }
            if (b_.LineNo >= 80) {
                AddQualPageFooter(b_);
                b_.LineNo = 0;
            }
            // A rate-code change within the list opens its page here. After a list change the
            // header is left to the next outer pass, which first tests whether that list
            // qualifies.
            if (n.ListNumber == curList_ && n.LabelMarks.View() == rate_ && b_.LineNo == 0) AddPageHeader();
            trayLabel_ = n.ContainerLabelNumber;
            bundleLabel_ = n.OriginalPackageNumber;
            route_ = n.LabelText.Str();
            rate_ = n.LabelMarks.Str();
        }
    }
}

// Without pallets the cells become blanks of the same widths, which keeps the columns in place and
// makes pallet comparisons come out equal.
void FirstClassReport::FillCells(const Rec& r) {
    if (f_.UsePallets) {
        cur_.PalletNo = U5(r.PalletNumber);
        cur_.PalletLevel = Fit(r.PalletRateLevel.View(), 5);
        cur_.PalletZip = Fit(r.PalletZip.View(), 6);
    } else {
        cur_.PalletNo = cur_.PalletLevel = Spaces(5);
        cur_.PalletZip = Spaces(6);
    }
    cur_.TrayNo = U5(r.ContainerNumber);
    static constexpr std::array<const char*, 5> sizes = {"S", "1", "2", "E", "T"};
    // Types 0 to 4 index the table, so type 3 gives "E"; for a higher type the previous size
    // stays.
    if (r.ContainerType < sizes.size()) cur_.TraySize = sizes[r.ContainerType];
    cur_.TrayLevel = Fit(r.ContainerRateLevel.View(), 5);
    cur_.TrayZip = Fit(r.LabelZip.View(), 6);
    cur_.Group = Fit(r.LabelText.View(), 6);
}

void FirstClassReport::AddPageHeader() {
    ++pageNo_;
    b_.Add(" ");
    const std::string title = Fit("USPS Qualification Report", 25) + Spaces(14) + "Mailer: " +
                              Fit(s_->MailingAgentLines[0].View(), 35) + "   " + "List: " + Right(prevList_, 3) +
                              Spaces(25) + "Page: " + Right(pageNo_, 4);
    b_.TitleLength = title.size();
    b_.Add(title);
    // Cutting the name to 36 characters leaves room for a five-digit ZIP in the 41-character
    // field.
    const std::string entry =
        (vxrt::Trim(s_->UnnamedText45.View()) + " ").substr(0, 36) + f_.EntryZip.Str();
    b_.Add("Entry: " + Fit(entry, 41) + "Mailer ID: " + Fit(s_->MailingPostOffice.View(), 15) + "Date: " +
           s_->MailingDate.Str());
    b_.Add("First Class: " + thirdLine_);
    b_.Add(" ");
    const std::string trays = "Tray # Tray Tray     Tray   Bndl/Group                       Rates";
    if (letters_) {
        b_.Add((f_.UsePallets ? " Pallet #  Pallet  Pallet  " : Spaces(27)) + trays +
               "                              Running         ");
        b_.Add("                                  Size  Lvl      Zip  Destination      5B     3B     AB     MB        "
               "PreSrt  Resid  SnglP Totals Tray  B/G");
    } else {
        b_.Add((f_.UsePallets ? " Pallet #  Pallet  Pallet  " : Spaces(27)) + trays + "                       Running         ");
        b_.Add("                                  Size  Lvl      Zip  Destination      5B     3B     AB     MB        "
               "PreSrt        Totals Tray  B/G");
    }
    b_.Add(" ");
}

// Index 5 has no count, so seven blanks stand in its column. Flats get blanks where letters show
// residual, matching their shorter heading.
std::string FirstClassReport::RateColumns(const Counts& c) const {
    std::string text = CountCell(c[1], 7) + CountCell(c[2], 7) + CountCell(c[3], 7) + CountCell(c[4], 7) + Spaces(7) +
                       CountCell(c[6], 7);
    return text + (letters_ ? CountCell(c[7], 7) + CountCell(c[8], 7) : Spaces(7));
}

// Prints the finished bundle in one of three forms: with pallet and tray cells, with tray cells
// only, or with just the group.
void FirstClassReport::DetailLine() {
    const Cells& p = prev_;
    std::string left;
    auto trayPart = [&] {
        return Spaces(4) + p.TrayNo + Spaces(2) + p.TraySize + Spaces(3) + p.TrayLevel + Spaces(1) + p.OneBlank +
               Spaces(1) + p.TrayZip + Spaces(3) + p.Group + Spaces(4);
    };
    if (newPallet_ && f_.UsePallets) {
        left = Spaces(3) + p.PalletNo + Spaces(3) + p.PalletLevel + Spaces(2) + p.PalletZip + trayPart();
        newTray_ = false;
    } else if (newTray_) {
        left = Spaces(3) + Spaces(5) + Spaces(3) + Spaces(5) + Spaces(2) + Spaces(6) + trayPart();
    } else {
        // The pallet cells take 24 characters and the tray cells before the group 32, so 56 blanks
        // put the group under the one above.
        left = Spaces(56) + p.Group + Spaces(4);
    }
    b_.Add(left + RateColumns(detail_) + Right(running_, 7) + " " + Right(trayLabel_, 4) + " " + Right(bundleLabel_, 4) +
           " ");
    detail_ = Counts{};
    newTray_ = newPallet_ = false;
}

// The label is 66 wide, like the left part of a detail line, so totals stand under their columns.
void FirstClassReport::TotalLine(const std::string& label, const Counts& c) {
    b_.Add(" ");
    b_.Add(Fit(label, 66) + RateColumns(c) + Right(SumOf(c, 1, 12), 7) + " ");
}

void FirstClassReport::PageTotals() {
    if (SumOf(page_, 1, 20) == 0) return;
    TotalLine(Spaces(25) + "*****  Page Totals", page_);
    page_ = Counts{};
    newTray_ = newPallet_ = true;
}

void FirstClassReport::Totals() {
    TotalLine(Spaces(30) + "******** Totals", group_);
    group_ = Counts{};
    running_ = 0;
    if (b_.LineNo >= 69) NewPage();
    AddRateSummary(groupSummary_, false);
    groupSummary_ = Counts{};
    AddQualPageFooter(b_);
    b_.LineNo = 0;
    newTray_ = newPallet_ = true;
}

// Page totals come first, since the pallet's last lines belong to them. Unlike Totals, which
// leaves the next header to Run, this ends with a new page already headed.
void FirstClassReport::PalletTotals() {
    PageTotals();
    TotalLine(Spaces(30) + "******** Pallet Total", pallet_);
    pallet_ = Counts{};
    running_ = 0;
    if (b_.LineNo >= 69) NewPage();
    AddRateSummary(palletSummary_, true);
    palletSummary_ = Counts{};
    NewPage();
    newPallet_ = true;
}

void FirstClassReport::StartTray(const Rec& r) {
    b_.Add(" ");
    trayLabel_ = r.ContainerLabelNumber;
    newTray_ = true;
    if (cur_.PalletNo == prev_.PalletNo) ++trayCount_;
}

void FirstClassReport::AddRateSummary(const Counts& c, bool palletLine) {
    auto row = [&](const char* label, std::int64_t count) { b_.Add(Fit(label, 35) + Right(count, 6)); };
    b_.Add(" ");
    b_.Add(" ");
    b_.Add(Fit("Rate Summary", 35) + "Pieces");
    b_.Add(" ");
    row("Auto 5 digit (5B)", c[1]);
    row("Auto 3 digit (3B)", c[2]);
    row("Automated AADC (AB)", c[3]);
    row("Automated MADC (MB)", c[4]);
    // This total covers only the four automation rates; presorted pieces are listed below it.
    row("            Total ", SumOf(c, 1, 4));
    b_.Add(Spaces(41));
    row("Presorted", c[6]);
    if (letters_) {
        row("Residual", c[7]);
        row("Single Piece", c[8]);
    }
    b_.Add(" ");
    if (palletLine) {
        // Weight counts automation and presorted pieces: 400 and 100 pieces at a piece weight of
        // 0.05 give 25.00.
        const double weight = static_cast<double>(SumOf(c, 1, 4) + c[6]) * f_.PieceWeight;
        char trays[16];
        std::snprintf(trays, sizeof trays, "%4u", static_cast<unsigned>(trayCount_));
        b_.Add(Fit("Pallet Weight: ", 35) + Fixed(weight, 10, 2) + Spaces(15) + "Number of Trays:   " + trays);
        b_.Add(" ");
    }
}

}  // namespace

void BuildFirstClassReport(TVxQualificationBuild& build, bool letters) { FirstClassReport(build, letters).Run(); }
