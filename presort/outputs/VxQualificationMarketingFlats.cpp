// The detail section of the Marketing Mail flats qualification report: one
// line per bundle and ZIP, pallet totals with their weight and summary,
// page totals, group totals and the group's rate summary, in one of three
// layouts (machinable, heavy or light flats).
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/outputs/VxFixedText.h"
#include "presort/outputs/VxQualificationMarketing.h"

namespace {

// The ZIP cell is five columns wide: the full ZIP for level 5, three digits and two blanks for
// levels 7, 9, 10 and 11, and blanks otherwise. FlatsDetail compares zips_ with text built in the
// same way, so the padding must change in both places.
std::string Zips(const TVxPostalSortTableRec& r) {
    const int level = r.PackageLevel;
    if (level == 5) return Fit(r.Zip.View(), 5);
    if (level == 7 || level == 9 || level == 10 || level == 11) return std::string(r.Zip.View().substr(0, 3)) + "  ";
    return Spaces(5);
}

}  // namespace

// WS, HD and CR count in all three layouts, the other three codes only in the machinable one.
// FlatsDetail uses the answer to set routePieces_.
bool TVxMarketingReport::IsFlatsRouteCategory(std::string_view category) const {
    const std::string c = vxrt::TrimRight(category);
    if (c == "WS" || c == "HD" || c == "CR") return true;
    return flatsLayout_ == FlatsLayout::Machinable && (c == "HD+" || c == "HD2" || c == "CR2");
}

// The rate code picks a row and the layout picks the column in it, numbered from 1 as FlatsCells
// prints them. 3D, for example, goes to column 6 in the machinable layout and 5 in the light one.
// The heavy and light layouts share column 4 between WS, HD, CR and 5D.
int TVxMarketingReport::FlatsColumn(const Rec& r) const {
    const std::string c = vxrt::TrimRight(r.RateCode.View());
    struct Row {
        const char* Category;
        int Machinable, Heavy, Light;
        bool Route;
    };
    static constexpr Row rows[] = {
        {"WS", 1, 4, 4, true},   {"HD+", 2, 1, 1, true}, {"HD", 3, 4, 4, true},  {"HD2", 3, 1, 1, true},
        {"CR", 4, 4, 4, true},   {"CR2", 4, 1, 1, true}, {"5D", 5, 4, 4, false}, {"3D", 6, 1, 5, false},
        {"SCF", 1, 1, 5, false}, {"AD", 7, 5, 6, false}, {"BMC", 1, 5, 6, false}, {"AB", 11, 1, 6, false},
        {"MD", 8, 6, 7, false},  {"MBMC", 1, 6, 7, false}, {"MB", 12, 1, 7, false}, {"5B", 9, 1, 1, false},
        {"3B", 10, 1, 1, false}};
    for (const Row& row : rows) {
        if (c != row.Category) continue;
        if (flatsLayout_ == FlatsLayout::Heavy) return row.Heavy;
        if (flatsLayout_ == FlatsLayout::Light) return row.Light;
        // Only the machinable layout gets this far. On such pallets 5D and 5B pieces leave columns
        // 5 and 9 for 2, 3 or 4: with EntryCode 2, second level 2 and container level 22, a
        // RoutePieceTotal of 310 gives column 2 and one of 120 gives column 3, while container
        // level 23 gives 4.
        const bool fss = (r.ContainerLevel == 22 || r.ContainerLevel == 23) &&
                         (r.SecondPackageLevel == 2 || r.SecondPackageLevel == 3) && r.ContainerType == 5;
        if ((c == "5D" || c == "5B") && fss) {
            if (r.EntryCode == 2 && r.SecondPackageLevel == 2 && r.ContainerLevel == 22)
                return r.RoutePieceTotal >= 299 ? 2 : 3;
            return 4;
        }
        return row.Machinable;
    }
    // An unknown code is counted in column 1, so its pieces still reach the totals.
    return 1;
}

// Each path adds exactly two lines, so the detail lines start at the same height in all layouts.
void TVxMarketingReport::FlatsHeadings() {
    const std::string rates = "WS    HDP   HD    CR    5D    3D    AD    MD    5B    3B    AB    MB  Totals ";
    if (flatsLayout_ == FlatsLayout::Heavy) {
        b_.Add(" Sack  Sack Bndl Bundle     Bndl " + Spaces(25) + "Rates" + Spaces(20) + "Running");
        b_.Add("  Lvl  Dest  Lvl Dest       Zips " + Spaces(7) + "                        5D     NDC    MNDC  Totals Sack Bndl");
        return;
    }
    if (flatsLayout_ == FlatsLayout::Light) {
        b_.Add(" Sack  Sack  Bdl Bundle      Bdl " + Spaces(32) + "Rates" + Spaces(21) + "Running");
        b_.Add("  Lvl  Dest  Lvl Dest       Zips " + Spaces(7) + "                    5D    SCF    NDC   MNDC  Totals Sack Bdl ");
        return;
    }
    // The machinable headings depend on the record at the cursor, so the cursor must already stand
    // on the first record of the new page.
    const Rec& r = Current();
    const std::string tail = Spaces(38) + "Rates" + Spaces(45) + "Running";
    if (r.ContainerLabelNumber <= 0) {
        b_.Add("            Bndl Bundle     Bndl " + tail);
        b_.Add("             Lvl Dest       Zips " + Spaces(6) + rates + "Sack Bndl");
        return;
    }
    // Each name has four letters, which keeps the columns after it in place.
    const char* kind = r.ContainerType == 0 ? "Sack" : r.ContainerType == 4 ? "Tray" : r.ContainerType == 5 ? "Palt" : nullptr;
    if (!kind) {
        // No headings for another container type: blank lines keep the page at its length.
        b_.Add(" ");
        b_.Add(" ");
        return;
    }
    const std::string k(kind);
    b_.Add(" " + k + "  " + k + " Bndl Bundle     Bndl " + tail);
    b_.Add("  Lvl  Dest  Lvl Dest       Zips " + Spaces(6) + rates + k + " Bndl");
}

// Machinable cells are 12 times 6 = 72 columns wide, heavy ones 6 times 7 = 42 and light ones 7
// times 7 = 49. The caller sets sideBySide to get the 12 narrow cells in any layout, as the pallet
// total does.
std::string TVxMarketingReport::FlatsCells(const Counts& c, bool sideBySide) const {
    const int columns = sideBySide || flatsLayout_ == FlatsLayout::Machinable ? 12
                        : flatsLayout_ == FlatsLayout::Heavy                 ? 6
                                                                             : 7;
    std::string text;
    for (int k = 1; k <= columns; ++k) {
        text += CountCell(c[k], 6);
        if (!(sideBySide || flatsLayout_ == FlatsLayout::Machinable)) text += " ";
    }
    return text;
}

// Keeps two copies: the printed one may be blanked for a continuation line, while the last one
// stays for comparison with the next record.
void TVxMarketingReport::TakeFlatsBundle(const Rec& r) {
    bundleLevel_ = lastBundleLevel_ = Fit(r.RateLevel.View(), 4);
    bundleDest_ = lastBundleDest_ = Fit(r.LabelText.View(), 10);
}

// Closes a pallet: total line, rate summary, then a fresh page. The counters are printed before
// they are cleared; palletWeight_ is left for FlatsDetail to zero.
void TVxMarketingReport::FlatsPalletTotal() {
    b_.Add(Spaces(13) + "**Pallet Total " + Spaces(7) + FlatsCells(pallet_, true));
    const std::int64_t count = SumOf(pallet_, 1, 20);
    if (b_.LineNo >= 66) NewDetailPage();
    // Two pallets of 10.00004 each print 10.0000 and give a grand weight of 20.0000, so the report
    // adds up by hand; the raw sum would print 20.0001.
    const std::string weight = Fixed(palletWeight_, 9, 4);
    // The grand weight adds the weights as printed.
    grandPalletWeight_ += std::strtod(weight.c_str(), nullptr);
    FlatsRateSummary(pallet_, palletFss_, "Pallet Cnt:  " + U9(count), "Pallet Wght: " + weight);
    pallet_ = palletFss_ = Counts{};
    palletsWritten_ = true;
    AddQualPageFooter(b_);
    b_.LineNo = 0;
    // With page_ empty, the page check that follows in FlatsDetail writes no page totals line for
    // a page the pallet has already closed.
    page_ = Counts{};
    AddPageHeader("Detail");
}

// The pieces in fss must also be in counts, because the machinable layout prints the rest as the
// difference. The heavy and light layouts print counts alone.
void TVxMarketingReport::FlatsRateSummary(const Counts& counts, const Counts& fss, const std::string& countText,
                                          const std::string& weightText) {
    b_.Add(" ");
    b_.Add(" ");
    const std::string gap = Spaces(3);
    if (flatsLayout_ == FlatsLayout::Machinable) {
        const std::string head = "   FSS  Other";
        b_.Add(Fit("Rate Summary", 18) + head + gap + Spaces(18) + head + gap + Spaces(18) + head);
        b_.Add(" ");
        auto cell = [&](const char* label, int from, int to) {
            // With 500 pieces in the column and 120 of them in fss, the cell shows 120 and 380.
            const std::int64_t f = SumOf(fss, from, to);
            return Fit(label, 18) + Right(f, 6) + " " + Right(SumOf(counts, from, to) - f, 6);
        };
        auto row = [&](const char* a, int ca, const char* b, int cb, const char* c, int cc) {
            b_.Add(cell(a, ca, ca) + gap + cell(b, cb, cb) + gap + cell(c, cc, cc));
        };
        row("Saturation ", 1, "Auto 5-Digit (5B)", 9, "PrS 5-Digit (5D)", 5);
        row("High Density +", 2, "Auto 3-Digit (3B)", 10, "PrS 3-Digit (3D)", 6);
        row("High Density", 3, "Auto AADC (AB)", 11, "PrS ADC (AD)", 7);
        row("Basic ", 4, "Auto MADC (MB)", 12, "PrS MADC (MD)", 8);
        const std::string blank = Spaces(31);
        b_.Add(blank + gap + blank + gap + blank + Spaces(5) + countText);
        // The blocks stand side by side as postal route (columns 1 to 4), automated (9 to 12) and
        // presorted (5 to 8), so the ranges do not run in column order.
        b_.Add(cell("            Total ", 1, 4) + gap + cell("            Total ", 9, 12) + gap +
               cell("            Total ", 5, 8) + Spaces(5) + weightText);
    } else {
        const bool heavy = flatsLayout_ == FlatsLayout::Heavy;
        b_.Add(Fit("Rate Summary", 35) + "Pieces" + gap + Spaces(35) + "Pieces" + gap + Spaces(35) + "Pieces");
        b_.Add(" ");
        auto cell = [&](const char* label, int from, int to) { return Fit(label, 35) + Right(SumOf(counts, from, to), 6); };
        auto blankCell = [&](const char* label) { return Fit(label, 35) + Spaces(6); };
        const std::string none = Spaces(41);
        b_.Add(cell("Saturation Postal Route", 1, 1) + gap + blankCell("Automated 5-Digit (5B)") + gap +
               cell("Presorted 5-Digit (5D)", 4, 4));
        // The light layout has a 3-digit column at 5, which moves ADC and MADC to 6 and 7. The
        // heavy layout leaves the 3-digit cell blank and has them at 5 and 6.
        b_.Add(cell("High Density Postal Route", 2, 2) + gap + blankCell("Automated 3-Digit (3B)") + gap +
               (heavy ? blankCell("Presorted 3-Digit (3D)") : cell("Presorted 3-Digit (3D)", 5, 5)));
        b_.Add(cell("Basic Postal Route", 3, 3) + gap + none + gap +
               (heavy ? cell("Presorted ADC (AD)", 5, 5) : cell("Presorted ADC (AD)", 6, 6)));
        b_.Add(none + gap + none + gap + (heavy ? cell("Presorted MADC (MD)", 6, 6) : cell("Presorted MADC (MD)", 7, 7)));
        b_.Add(cell("            Total ", 1, 3) + gap + none + gap + none);
        b_.Add(none + gap + none + gap + cell("            Total ", 4, heavy ? 6 : 7));
    }
    b_.Add(" ");
}

// Each pass of the outer loop gathers the records of one line, prints it with the cursor already
// on the next record, then compares that record with the finished line to close containers, pages
// and the group. It returns only when the record at the cursor is outside the group, and leaves
// the cursor there.
void TVxMarketingReport::FlatsDetail() {
    const Rec& first = Current();
    containerLevel_ = Fit(first.ContainerRateLevel.View(), 4);
    containerDest_ = Fit(first.LabelZip.View(), 5);
    TakeFlatsBundle(first);
    zips_ = Zips(first);
    bundleLabel_ = first.OriginalPackageNumber;
    containerLabel_ = first.ContainerLabelNumber;
    firstLineOfContainer_ = true;
    sectionType_ = first.ContainerType;
    StepOverPseudoRecords();
    for (;;) {
        bool unlabelled = false;
        int zipLevel = Current().PackageLevel;
        for (;;) {
            const Rec& r = Current();
            const int column = FlatsColumn(r);
            if (IsFlatsRouteCategory(r.RateCode.View())) routePieces_ = true;
            // PackageLevel 4 marks the fss share of the counts here; FlatsColumn uses a different
            // test of the same name to move pieces between columns.
            const bool fss = r.PackageLevel == 4, onPallet = r.ContainerType == 5;
            for (Counts* c : {&line_, &page_, &group_, &summary_}) (*c)[column] += r.Pieces;
            if (fss) summaryFss_[column] += r.Pieces;
            if (onPallet) {
                pallet_[column] += r.Pieces;
                grandPallet_[column] += r.Pieces;
                if (fss) {
                    palletFss_[column] += r.Pieces;
                    grandPalletFss_[column] += r.Pieces;
                }
            }
            running_ += r.Pieces;
            // The weight covers firm and out-county copies too, unlike the columns, which take
            // Pieces only: 100 + 5 + 20 + 0 copies at 0.25 add 31.25. The first operand is widened
            // so that the sum is made in 64 bits.
            palletWeight_ += static_cast<double>(std::int64_t{r.Pieces} + r.FirmCopies + r.OutCountyPieces +
                                                 r.OutCountyFirmCopies) *
                             r.PieceWeight;
            // Both values are kept because the line is printed after the cursor has moved on.
            unlabelled = r.ContainerLabelNumber < 0;
            zipLevel = r.PackageLevel;
            if (i_ >= Last()) break;
            MoveTo(i_ + 1);
            StepOverPseudoRecords();
            const Rec& n = Current();
            if (n.OriginalPackageNumber != bundleLabel_ || !InGroup(n)) break;
            // A level 5 bundle gets a line for each full ZIP, so 12345 and 12346 are split. At
            // level 7 both belong to "123  " and share one line.
            if (zipLevel == 5 && Fit(n.Zip.View(), 5) != zips_) break;
            if ((zipLevel == 7 || zipLevel == 9 || zipLevel == 11) && std::string(n.Zip.View().substr(0, 3)) + "  " != zips_)
                break;
        }
        // The container columns appear on the first line of a container or page; the blanks have
        // the same width, 1 + 4 + 1 + 5 + 1 = 12.
        std::string containerPart = firstLineOfContainer_ ? " " + containerLevel_ + " " + containerDest_ + " " : Spaces(12);
        std::string containerLabelText = Right(containerLabel_, 4);
        if (unlabelled) {
            containerPart = Spaces(12);
            containerLabelText = Spaces(4);
            // Without container columns the ZIP would be lost, so it goes before the bundle text:
            // 5 + 1 + 4 characters fill the 10 columns. The cast is needed because isdigit is
            // undefined for negative values.
            if (!std::isdigit(static_cast<unsigned char>(bundleDest_[0])))
                bundleDest_ = containerDest_ + " " + bundleDest_.substr(0, 4);
        }
        b_.Add(containerPart + bundleLevel_ + " " + bundleDest_ + " " + zips_ + "  " + FlatsCells(line_, false) +
               Right(running_, 7) + " " + containerLabelText + " " + Right(bundleLabel_, 4) + " ");
        line_ = Counts{};
        firstLineOfContainer_ = false;

        const Rec& n = Current();
        // If the next line continues the same bundle, its level and destination are left blank so
        // that the bundle is named once.
        if (Fit(n.RateLevel.View(), 4) == lastBundleLevel_ && Fit(n.LabelText.View(), 10) == lastBundleDest_ &&
            n.OriginalPackageNumber == bundleLabel_ && ListNo(n) == listNo_) {
            bundleLevel_ = Spaces(4);
            bundleDest_ = Spaces(10);
        } else {
            TakeFlatsBundle(n);
        }
        zips_ = Zips(n);
        bundleLabel_ = n.OriginalPackageNumber;
        bool newContainer = false;
        if (n.ContainerLabelNumber != containerLabel_) {
            b_.Add(" ");
            // sectionType_ still holds the finished container's type here, as it is updated only
            // at the end of the pass.
            if (sectionType_ == 5) FlatsPalletTotal();
            containerLevel_ = Fit(n.ContainerRateLevel.View(), 4);
            containerDest_ = Fit(n.LabelZip.View(), 5);
            TakeFlatsBundle(n);
            containerLabel_ = n.ContainerLabelNumber;
            firstLineOfContainer_ = true;
            newContainer = true;
            palletWeight_ = 0;
        }
        const bool flipped = (unlabelled && n.ContainerLabelNumber >= 1) || (!unlabelled && n.ContainerLabelNumber < 0);
        // FlatsHeadings chooses its text by container type and by whether there is a label, so a
        // change in either needs a new page even when there is room.
        if (!(b_.LineNo < 80 && InGroup(n) && (!newContainer || !flipped) && n.ContainerType == sectionType_)) {
            b_.Add(" ");
            if (SumOf(page_, 1, 20) != 0) b_.Add(" *****  Page Totals" + Spaces(16) + FlatsCells(page_, false));
            page_ = Counts{};
            firstLineOfContainer_ = true;
            // Within the group a new page repeats the bundle's names, which may have been blanked
            // above.
            if (InGroup(n)) {
                NewDetailPage();
                TakeFlatsBundle(n);
            } else {
                b_.Add(" ");
                b_.Add(Spaces(3) + "******** Totals" + Spaces(17) + FlatsCells(group_, false));
                group_ = Counts{};
                running_ = 0;
                if (b_.LineNo >= 69) NewDetailPage();
                if (palletsWritten_) {
                    b_.Add(" ");
                    FlatsRateSummary(grandPallet_, grandPalletFss_, "GT Pallet Cnt:  " + U9(SumOf(grandPallet_, 1, 20)),
                                     "GT Pallet Wght: " + Fixed(grandPalletWeight_, 9, 4));
                    pallet_ = palletFss_ = grandPallet_ = grandPalletFss_ = Counts{};
                    palletsWritten_ = false;
                }
                // A group that ends on pallets has its summary from the pallet totals, so the
                // group summary is for the other container types.
                if (sectionType_ != 5) {
                    b_.Add(" ");
                    FlatsRateSummary(summary_, summaryFss_, "", "");
                    summary_ = summaryFss_ = Counts{};
                }
                AddQualPageFooter(b_);
                b_.LineNo = 0;
                return;
            }
        }
        sectionType_ = n.ContainerType;
    }
}
