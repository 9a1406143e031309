// Line placement, column and page breaks of the report engine.
#include "printengine/core/ReportEngine.h"

#include <cmath>

// Fills pages from the top down, with the page rectangle's position serving as the pen that the
// methods here share. Both constructors settle font, line height and fitted characters, then meet
// in a common finish that sets up the first column. A line is added after a test for a break; a
// full column leads to the next one or, after the last, to the page end. Breaks merely set the two
// start flags, so header and repeated headings wait until another line arrives.
ReportEngine::ReportEngine(PageEngine& pageEngine, unsigned rows, unsigned charsPerLine, const HeaderFooter& header,
                           const HeaderFooter& footer, unsigned columns, const LinearScaleableDouble& gutter)
    : footer_(footer), header_(header), pageEngine_(pageEngine), fontFace_("Courier"), fontSize_(20.0, UNIT_PT),
      charsPerLine_(charsPerLine), rows_(rows), columns_(columns), gutter_(gutter)
{
    const LinearScaleableDouble h = pageEngine_.lineHeight();
    // A page engine that reports no line height skips the fitting; the unshrunk 20 pt size then
    // serves as the line height.
    if (h != points(0)) {
        // The largest size from 19 pt down to 6 pt at which charsPerLine
        // letters "M" fit into the printable width.
        const std::string probe(charsPerLine_, 'M');
        const double printableWidth = pageEngine_.rectangle().printableSize().width.in(UNIT_PT);
        // The loop ends at 6 pt even when the line is still too wide, so fittedChars_ can stay
        // below charsPerLine_.
        do {
            fontSize_.subtractPlain(1);
            pageEngine_.setFont(fontFace_, fontSize_);
            const double w = pageEngine_.textWidth(probe).in(UNIT_PT);
            // Scales the count by the measured width: 576 pt printable and 600 pt for 80 letters
            // give 76.8, cut to 76, so a smaller size is tried.
            fittedChars_ = static_cast<unsigned>(std::floor(printableWidth / w * charsPerLine_));
            if (fittedChars_ >= charsPerLine_)
                break;
        } while (fontSize_ > points(6));
        const double printableHeight = pageEngine_.rectangle().printableSize().height.in(UNIT_IN);
        // The 0.001 in keeps the last row clear of the break test in addLine. With 10 in and 60
        // rows, 60 line heights make 9.999 in; a full 10 would trigger the break one row early.
        lineHeight_ = inches((printableHeight - 0.001) / (rows_ ? rows_ : 1));
    } else {
        fittedChars_ = charsPerLine_;
        lineHeight_.assign(fontSize_);
    }
    finishConstruction();
}

ReportEngine::ReportEngine(PageEngine& pageEngine, const std::string& fontFace, const LinearScaleableDouble& fontSize,
                           const HeaderFooter& header, const HeaderFooter& footer, unsigned columns,
                           const LinearScaleableDouble& gutter)
    : footer_(footer), header_(header), pageEngine_(pageEngine), fontFace_(fontFace), fontSize_(fontSize),
      columns_(columns), gutter_(gutter)
{
    // The font has to be set first, because line height and dash width are measured with it.
    pageEngine_.setFont(fontFace_, fontSize_);
    lineHeight_.assign(pageEngine_.lineHeight());
    const double printableWidth = pageEngine_.rectangle().printableSize().width.in(UNIT_PT);
    const double dash = pageEngine_.textWidth("-").in(UNIT_PT);
    // 540 pt over a 7.2 pt dash gives 75. charsPerLine_ stays 0 in this layout, so this count
    // becomes the rule length for header and footer.
    fittedChars_ = dash > 0 ? static_cast<unsigned>(std::floor(printableWidth / dash)) : 0;
    finishConstruction();
}

void ReportEngine::finishConstruction()
{
    const double printableWidth = pageEngine_.rectangle().printableSize().width.in(UNIT_IN);
    // Gutters lie between columns, one fewer than the columns: 7.5 in with two columns and a 0.5
    // in gutter gives (7.5 - 0.5) / 2 = 3.5 in.
    if (columns_ <= 1)
        columnWidth_ = inches(printableWidth);
    else
        columnWidth_ = inches((printableWidth - (columns_ - 1) * gutter_.in(UNIT_IN)) / columns_);
    pageEngine_.rectangle().setPosition(corner(0));
    columnLeft_.assign(corner(0).x);
    atPageStart_ = atColumnStart_ = true;
    collectingHeadings_ = false;
}

void ReportEngine::startHeadings()
{
    headingLines_.clear();
    collectingHeadings_ = true;
}

void ReportEngine::endHeadings()
{
    collectingHeadings_ = false;
    // A copy of the tabs, so that later body tabs do not shift the repeated headings.
    headingTabs_ = bodyTabs_;
}

// Line height and fitted characters keep their values from construction; the new size does change
// the step addAlignedLine takes.
void ReportEngine::setFont(const std::string& face, const LinearScaleableDouble& size)
{
    fontFace_ = face;
    fontSize_.assign(size);
    pageEngine_.setFont(fontFace_, fontSize_);
}

void ReportEngine::nextLine()
{
    Point& p = pen();
    // y grows upward, so moving down a line subtracts.
    p.y -= lineHeight_;
    p.x.assign(columnLeft_);
    ++lineNumber_;
}

void ReportEngine::placeLine(const std::string& line, const TabStops& tabs)
{
    std::string text = line;
    size_t tab;
    while ((tab = text.find('\t')) != std::string::npos) {
        pageEngine_.placeText(Point(pen()), text.substr(0, tab));
        text.erase(0, tab + 1);
        Point& p = pen();
        // Tab stops count from the column's left edge, so the pen is made relative before the
        // search and absolute after it. With no further stop the pen stays where it is.
        const LinearScaleableDouble offset = p.x - columnLeft_;
        p.x.assign(columnLeft_ + tabs.nextTab(offset));
    }
    pageEngine_.placeText(Point(pen()), text);
}

void ReportEngine::addLine(const std::string& text)
{
    if (!atPageStart_) {
        // The pen must stand more than one line height above the bottom corner for another line to
        // fit; a footer reserves two lines more, in height and in rows.
        LinearScaleableDouble limit = corner(2).y + lineHeight_;
        long usableRows = rows_;
        if (footer_.isPresent()) {
            limit += lineHeight_;
            limit += lineHeight_;
            usableRows -= 2;
        }
        // lineNumber_ is the row about to be filled. With rows_ 0, as in the font-size layout, the
        // height alone decides.
        if (pen().y <= limit || (rows_ != 0 && static_cast<long>(lineNumber_) > usableRows))
            endColumn();
    }
    // Tested again rather than as an else, since endColumn above may just have ended the page.
    if (atPageStart_) {
        lineNumber_ = 1;
        if (header_.isPresent()) {
            if (pageNumber_ > 1 || header_.showsOnFirstPage()) {
                header_.layout(pageEngine_, ruleLength(), pageNumber_, lineHeight_);
            } else {
                // A header hidden on page 1 still takes its two lines, so the body starts lower
                // either way and the row count below holds for both cases.
                Point& p = pen();
                p.y -= lineHeight_;
                p.y -= lineHeight_;
                p.x.assign(corner(0).x);
            }
            lineNumber_ += 2;
        }
    }
    // Heading lines are stored and also printed below as ordinary lines; the replay is for later
    // columns.
    if (collectingHeadings_) {
        headingLines_.push_back(text);
    } else if (atColumnStart_) {
        for (const std::string& heading : headingLines_) {
            placeLine(heading, headingTabs_);
            nextLine();
        }
    }
    placeLine(text, bodyTabs_);
    nextLine();
    atPageStart_ = atColumnStart_ = false;
}

void ReportEngine::endColumn()
{
    ++columnIndex_;
    // A column count of 0 is treated as one.
    if (columnIndex_ >= (columns_ ? columns_ : 1)) {
        endPage();
        return;
    }
    lineNumber_ = 1;
    Point& p = pen();
    p.y.assign(corner(0).y);
    if (header_.isPresent()) {
        p.y -= lineHeight_;
        p.y -= lineHeight_;
        lineNumber_ += 2;
    }
    // With 3.5 in columns and a 0.5 in gutter, column index 1 starts 4 in right of the first.
    columnLeft_.assign(corner(0).x + inches(columnIndex_ * (columnWidth_.in(UNIT_IN) + gutter_.in(UNIT_IN))));
    p.x.assign(columnLeft_);
    atColumnStart_ = true;
}

void ReportEngine::endPage()
{
    // With no line added since the last break there is nothing to end, so repeated calls neither
    // emit blank pages nor raise the page number.
    if (atPageStart_)
        return;
    // The footer has to be laid out before the page engine closes the page. The first-page rule
    // follows pageNumber_, so a report numbered from 5 shows it at once.
    if (footer_.isPresent() && (pageNumber_ > 1 || footer_.showsOnFirstPage()))
        footer_.layout(pageEngine_, ruleLength(), pageNumber_, lineHeight_);
    pageEngine_.endPage();
    pageEngine_.rectangle().setPosition(corner(0));
    columnLeft_.assign(corner(0).x);
    atPageStart_ = atColumnStart_ = true;
    columnIndex_ = 0;
    lineNumber_ = 1;
    ++pageNumber_;
}

// Works apart from addLine: no break test, header or row count.
void ReportEngine::addAlignedLine(const std::string& text, int alignment)
{
    Rectangle& r = pageEngine_.rectangle();
    const LinearScaleableDouble y = pen().y;
    const LinearScaleableDouble left = r.margins().left;
    const LinearScaleableDouble width = r.printableSize().width;
    LinearScaleableDouble x = pen().x;
    // With a left margin of 0.5 in and 7.5 in printable, 1 gives x = 4.25 in and 2 gives 8 in.
    // Other codes keep the pen's x.
    if (alignment == 0)
        x.assign(left);
    else if (alignment == 1)
        x.assign(left + LinearScaleableDouble(width.in(left.unit()) / 2, left.unit()));
    else if (alignment == 2)
        x.assign(left + width);
    r.setPosition(Point(x, y));
    pageEngine_.placeAlignedText(Point(x, y), text, alignment);
    LinearScaleableDouble nextY = y;
    // Steps down by the font size, not by lineHeight_.
    nextY -= fontSize_;
    r.setPosition(Point(left, nextY));
}

// A positive dy moves the pen down the page.
void ReportEngine::movePen(double dx, double dy)
{
    Point& p = pen();
    p.x.addPlain(dx);
    p.y.subtractPlain(dy);
}
