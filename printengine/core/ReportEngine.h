// Composes report pages from lines of text on a page engine: top down, line
// by line, in one or more snaking columns, with heading lines repeated at the
// top of every column, a header and a footer on every page, and breaks when
// the next line would reach the bottom margin (or the footer) or a fixed
// number of rows is used up. Two layouts: fixed rows x characters (the font
// shrinks until the characters fit) or a given font face and size.
#pragma once

#include "printengine/core/HeaderFooter.h"
#include "printengine/core/PageEngine.h"
#include "printengine/core/TabStops.h"

#include <string>
#include <vector>

class ReportEngine {
public:
    ReportEngine(PageEngine& pageEngine, unsigned rows, unsigned charsPerLine, const HeaderFooter& header,
                 const HeaderFooter& footer, unsigned columns, const LinearScaleableDouble& gutter);
    ReportEngine(PageEngine& pageEngine, const std::string& fontFace, const LinearScaleableDouble& fontSize,
                 const HeaderFooter& header, const HeaderFooter& footer, unsigned columns,
                 const LinearScaleableDouble& gutter);

    void addLine(const std::string& text);
    void startHeadings();
    void endHeadings();
    void clearHeadings() { headingLines_.clear(); }
    void setTabStops(const TabStops& tabs) { bodyTabs_ = tabs; }
    void endColumn();
    void endPage();
    void setPageNumber(unsigned page) { pageNumber_ = page; }
    void setFont(const std::string& face, const LinearScaleableDouble& size);
    void addAlignedLine(const std::string& text, int alignment);
    void movePen(double dx, double dy);
    bool hasUnprintedData() const { return pageEngine_.isDocumentOpen(); }

    const LinearScaleableDouble& fontSize() const { return fontSize_; }
    const LinearScaleableDouble& lineHeight() const { return lineHeight_; }
    const LinearScaleableDouble& columnWidth() const { return columnWidth_; }
    unsigned fittedChars() const { return fittedChars_; }
    unsigned pageNumber() const { return pageNumber_; }

private:
    void finishConstruction();
    void placeLine(const std::string& text, const TabStops& tabs);
    void nextLine();
    Point& pen() { return pageEngine_.rectangle().position(); }
    Point corner(int index) { return pageEngine_.rectangle().printableCorner(index); }
    unsigned ruleLength() const { return charsPerLine_ ? charsPerLine_ : fittedChars_; }

    bool atPageStart_ = true;
    bool atColumnStart_ = true;
    bool collectingHeadings_ = false;
    HeaderFooter footer_;
    HeaderFooter header_;
    std::vector<std::string> headingLines_;
    TabStops bodyTabs_;
    TabStops headingTabs_;
    PageEngine& pageEngine_;
    std::string fontFace_;
    LinearScaleableDouble fontSize_;
    LinearScaleableDouble lineHeight_{0, UNIT_IN};
    unsigned fittedChars_ = 0;
    unsigned columnIndex_ = 0;
    unsigned charsPerLine_ = 0;
    unsigned lineNumber_ = 1;
    unsigned pageNumber_ = 1;
    unsigned rows_ = 0;
    unsigned columns_ = 1;
    LinearScaleableDouble columnWidth_{0, UNIT_IN};
    LinearScaleableDouble gutter_;
    LinearScaleableDouble columnLeft_{0, UNIT_IN};
};
