// The detail section of the Marketing Mail letters qualification report:
// one line per bundle (tray group), page totals, group totals and the rate
// summary, in the automation, machinable or presorted layout that the
// pieces' automation and machinable flags and the letters' weight choose.
#include "presort/bundles/VxRecordSplits.h"
#include "presort/outputs/VxFixedText.h"
#include "presort/outputs/VxQualificationMarketing.h"

// Columns 1 to 4 are the same for all pieces, but 5 to 8 change meaning with the flags: AD is
// column 5 for machinable pieces without automation and column 7 for presorted ones. A code that
// does not suit the flags, such as 5B without automation, falls to column 1. The cells must
// therefore be printed in the layout that matches the record's flags.
int TVxMarketingReport::LettersColumn(const Rec& r) const {
    const std::string c = vxrt::TrimRight(r.RateCode.View());
    if (c == "WS") return 1;
    if (c == "HD+") return 2;
    if (c == "HD") return 3;
    if (c == "CR") return 4;
    const bool a = r.AutomationFlag, m = r.Machinable;
    if (a && m) {
        if (c == "5B") return 5;
        if (c == "3B") return 6;
        if (c == "AB") return 7;
        if (c == "MB") return 8;
    } else if (m) {
        if (c == "AD") return 5;
        if (c == "MD") return 6;
    } else {
        if (c == "5D") return 5;
        if (c == "3D") return 6;
        if (c == "AD") return 7;
        if (c == "MD") return 8;
    }
    return 1;
}

// Decides by the flags of the last record counted, so it has a meaning only after LettersDetail
// has read one. Automation and Machinable exclude each other, but Presorted can hold beside
// either: with both flags set, light letters and f_.Machinable off, Automation and Presorted are
// both chosen and each line is written twice.
bool TVxMarketingReport::LineLayout(int layout) const {
    switch (layout) {
        case Automation: return lastA_ && lastM_ && light_;
        case Machinable: return lastM_ && !lastA_ && light_;
        default: return (!lastA_ && !lastM_) || !f_.Machinable || !light_;
    }
}

// Same choice as LineLayout, except that the letters' weight plays no part in the group totals.
bool TVxMarketingReport::GroupTotalsLayout(int layout) const {
    switch (layout) {
        case Automation: return lastA_ && lastM_;
        case Machinable: return lastM_ && !lastA_;
        default: return (!lastA_ && !lastM_) || !f_.Machinable;
    }
}

void TVxMarketingReport::LettersHeadings(bool automation, bool machinable) {
    const std::string trays = " Tray  Tray  Tray" + Spaces(14) + Spaces(25) + "Rates";
    const std::string columns = " Size   Lvl   Zip  Group--Dest" + Spaces(7);
    // The first two branches require light letters, so heavier ones get the 5D, 3D, AD and MD
    // headings whatever their flags are.
    if (automation && machinable && light_) {
        b_.Add(trays + Spaces(14) + Spaces(11) + "   Running");
        b_.Add(columns + "WS      HDP     HD      CR      5B      3B      AB      MB  Totals Tray Group");
    } else if (machinable && !automation && light_) {
        b_.Add(trays + Spaces(11) + " Running");
        b_.Add(columns + "WS      HDP     HD      CR      AD      MD  Totals Tray Group");
    } else if (!machinable || !light_) {
        b_.Add(trays + Spaces(14) + Spaces(11) + "Running");
        b_.Add(columns + "WS      HDP     HD      CR      5D      3D      AD      MD  Totals Tray Group");
    } else {
        // Automation pieces that are not machinable have no layout: blank lines keep the page at its length.
        b_.Add(" ");
        b_.Add(" ");
    }
}

// Eight columns, or six in the machinable layout, each 7 wide with a blank between. Detail lines
// ask for the trailing blank because the running count follows: 8 times 8 gives 64 columns,
// against 63 without it.
std::string TVxMarketingReport::LettersCells(int layout, const Counts& c, bool trailing) const {
    const int columns = layout == Machinable ? 6 : 8;
    std::string text;
    for (int k = 1; k <= columns; ++k) {
        text += CountCell(c[k], 7);
        if (trailing || k < columns) text += " ";
    }
    return text;
}

// Prints a summary for each layout that LineLayout accepts, so two may follow each other with the
// same summary_ counts. A cell and its blank form are both 35 + 6 = 41 wide, which keeps the three
// blocks aligned.
void TVxMarketingReport::LettersRateSummary() {
    const std::string gap = Spaces(3), none = Spaces(41);
    auto cell = [&](const char* label, int from, int to) { return Fit(label, 35) + Right(SumOf(summary_, from, to), 6); };
    auto blank = [&](const char* label) { return Fit(label, 35) + Spaces(6); };
    for (int layout : {Automation, Machinable, Presorted}) {
        if (!LineLayout(layout)) continue;
        b_.Add(" ");
        b_.Add(" ");
        b_.Add(Fit("Rate Summary", 35) + "Pieces" + gap + Spaces(35) + "Pieces" + gap + Spaces(35) + "Pieces");
        b_.Add(" ");
        if (layout == Presorted) {
            b_.Add(cell("Saturation ", 1, 1) + gap + blank("Automated 5-Digit (5B)") + gap + cell("Presorted 5-Digit (5D)", 5, 5));
            b_.Add(cell("High Density Postal Route", 3, 3) + gap + blank("Automated 3-Digit (3B)") + gap +
                   cell("Presorted 3-Digit (3D)", 6, 6));
            // High Density Plus is column 2 but is printed after column 3, so the rows read the
            // counts in the order 1, 3, 2, 4.
            b_.Add(cell("High Density Plus", 2, 2) + gap + blank("Automated AADC (AB)") + gap + cell("Presorted ADC (AD)", 7, 7));
            b_.Add(cell("Basic Postal Route", 4, 4) + gap + blank("Automated MADC (MB)") + gap + cell("Presorted MADC (MD)", 8, 8));
            b_.Add(cell("            Total ", 1, 4) + gap + none + gap + none);
            b_.Add(none + gap + none + gap + cell("            Total ", 5, 8));
        } else if (layout == Machinable) {
            b_.Add(cell("Saturation Postal Route", 1, 1) + gap + blank("Automated 5-Digit (5B)") + gap +
                   blank("Presorted 5-Digit (5D)"));
            b_.Add(cell("High Density Postal Route", 3, 3) + gap + blank("Automated 3-Digit (3B)") + gap +
                   blank("Presorted 3-Digit (3D)"));
            // Machinable pieces have ADC and MADC in columns 5 and 6, not 7 and 8, and their total
            // therefore stops at 6.
            b_.Add(cell("High Density Plus", 2, 2) + gap + blank("Automated AADC (AB)") + gap + cell("Presorted ADC (AD)", 5, 5));
            b_.Add(cell("Basic Postal Route", 4, 4) + gap + blank("Automated MADC (MB)") + gap + cell("Presorted MADC (MD)", 6, 6));
            b_.Add(cell("            Total ", 1, 4) + gap + none + gap + none);
            b_.Add(none + gap + none + gap + cell("            Total ", 5, 6));
        } else {
            b_.Add(cell("Saturation Postal Route", 1, 1) + gap + cell("Automated 5-Digit (5B)", 5, 5) + gap +
                   blank("Presorted 5-Digit (5D)"));
            b_.Add(cell("High Density Postal Route", 3, 3) + gap + cell("Automated 3-Digit (3B)", 6, 6) + gap +
                   blank("Presorted 3-Digit (3D)"));
            b_.Add(cell("High Density Plus", 2, 2) + gap + cell("Automated AADC (AB)", 7, 7) + gap + blank("Presorted ADC (AD)"));
            b_.Add(cell("Basic Carrier Route", 4, 4) + gap + cell("Automated MADC (MB)", 8, 8) + gap +
                   blank("Presorted MADC (MD)"));
            b_.Add(cell("            Total ", 1, 4) + gap + none + gap + none);
            // In the automation layout columns 5 to 8 are the automated rates, so their total
            // stands in the middle block.
            b_.Add(none + gap + cell("            Total ", 5, 8) + gap + none);
        }
        b_.Add(" ");
    }
}

// Each pass adds up the records of one bundle, prints its line with the cursor already on the next
// record, and then looks at that record to decide on a new container, page or the end of the
// group. The texts for a line are taken before its records are counted, so they come from the
// bundle's first record.
void TVxMarketingReport::LettersDetail() {
    auto takeLine = [&](const Rec& r) {
        traySize_ = r.ContainerType == 3 ? "E" : std::to_string(r.ContainerType);
        // The second label text is used for automation records, and for all records when
        // f_.Machinable is on.
        const bool second = r.AutomationFlag || f_.Machinable;
        groupDest_ = Fit((second ? r.LabelTextCopy.Str() : r.LabelText.Str()) + Spaces(9), 12);
        bundleLabel_ = r.OriginalPackageNumber;
    };
    // Setting firstLineOfContainer_ makes the tray columns appear on the next line only;
    // LettersDetail clears it after printing.
    auto takeContainer = [&](const Rec& r) {
        containerLevel_ = Fit(r.ContainerRateLevel.View(), 4);
        containerDest_ = Fit(r.LabelZip.View(), 5);
        containerNo_ = r.ContainerNumber;
        firstLineOfContainer_ = true;
    };
    takeLine(Current());
    takeContainer(Current());
    StepOverPseudoRecords();
    // Several layouts may write the same line; the page counts it once.
    auto addOnce = [&](const std::vector<std::string>& lines) {
        // The lines go straight to the list, not through Add, which would count each of them; the
        // page length is then the same with one layout or two.
        for (const std::string& line : lines) b_.Lines.push_back(line);
        ++b_.LineNo;
    };
    for (;;) {
        const std::int32_t bundle = Current().OriginalPackageNumber;
        for (;;) {
            const Rec& r = Current();
            const int column = LettersColumn(r);
            for (Counts* c : {&line_, &page_, &group_, &summary_}) (*c)[column] += r.Pieces;
            running_ += r.Pieces;
            const std::string category = vxrt::TrimRight(r.RateCode.View());
            if (category == "WS" || category == "HD+" || category == "HD" || category == "CR") routePieces_ = true;
            // The whole line is printed in the layout of its last record, while each record picks
            // its column by its own flags.
            lastA_ = r.AutomationFlag;
            lastM_ = r.Machinable;
            if (i_ >= Last()) break;
            MoveTo(i_ + 1);
            StepOverPseudoRecords();
            if (Current().OriginalPackageNumber != bundle || !InGroup(Current())) break;
        }
        // With a one-character tray size the text is 3 + 1 + 3 + 4 + 1 + 5 + 3 = 20 wide, the same
        // as the blanks.
        const std::string trayPart = firstLineOfContainer_
                                         ? "   " + traySize_ + "   " + containerLevel_ + " " + containerDest_ + "   "
                                         : Spaces(20);
        std::vector<std::string> lines;
        for (int layout : {Automation, Machinable, Presorted})
            if (LineLayout(layout))
                lines.push_back(trayPart + groupDest_ + LettersCells(layout, line_, true) + Right(running_, 7) + " " +
                                Right(containerNo_, 4) + "  " + Right(bundleLabel_, 4) + " ");
        addOnce(lines);
        line_ = Counts{};
        firstLineOfContainer_ = false;

        const Rec& n = Current();
        // Must follow the printing, since it overwrites the destination and the bundle number of
        // the finished line.
        takeLine(n);
        if (n.ContainerNumber != containerNo_) {
            b_.Add(" ");
            takeContainer(n);
        }
        // Page and group totals are reached only when the page is full or the next record is
        // outside the group.
        if (b_.LineNo < 80 && InGroup(n)) continue;
        b_.Add(" ");
        lines.clear();
        // The lead text is 19 + 7 + 6 = 32 wide, equal to the tray part of 20 and the destination
        // of 12, so the totals stand under the counts.
        for (int layout : {Automation, Machinable, Presorted})
            if (LineLayout(layout))
                lines.push_back(" *****  Page Totals" + Spaces(7) + Spaces(6) + LettersCells(layout, page_, layout == Automation));
        addOnce(lines);
        page_ = Counts{};
        firstLineOfContainer_ = true;
        if (InGroup(n)) {
            NewDetailPage();
            continue;
        }
        b_.Add(" ");
        lines.clear();
        for (int layout : {Automation, Machinable, Presorted})
            if (GroupTotalsLayout(layout))
                lines.push_back(Spaces(3) + "******** Totals" + Spaces(8) + Spaces(6) +
                                LettersCells(layout, group_, layout == Automation));
        addOnce(lines);
        group_ = Counts{};
        running_ = 0;
        // The summary needs room, so late totals move it to a new page. The cursor is already past
        // the group, and the flag is set for this one header only.
        if (b_.LineNo >= 69) {
            AddQualPageFooter(b_);
            b_.LineNo = 0;
            // The page after the totals is headed by the last record's layout.
            headingFromLastRecord_ = true;
            AddPageHeader("Detail");
            headingFromLastRecord_ = false;
        }
        LettersRateSummary();
        // Cleared after the summary has been printed, so that the next group starts from zero.
        summary_ = Counts{};
        AddQualPageFooter(b_);
        b_.LineNo = 0;
        return;
    }
}
