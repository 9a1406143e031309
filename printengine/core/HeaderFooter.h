// The header or footer of a report: left, centre and right texts with page
// number sequences ("%p", "%3p", "%%"), shown on every page or from page 2
// on, with an optional rule between it and the body.
#pragma once

#include "printengine/core/LinearScaleableDouble.h"

#include <string>

class PageEngine;

class HeaderFooter {
public:
    enum Kind { HEADER = 0, FOOTER = 1 };

    HeaderFooter() : HeaderFooter(HEADER, false, "", "", "", false) {}
    HeaderFooter(int kind, bool allPages, const std::string& left, const std::string& center,
                 const std::string& right, bool rule);

    bool isPresent() const { return present_; }
    bool showsOnFirstPage() const { return present_ && allPages_; }
    bool hasRule() const { return present_ && rule_; }
    int kind() const { return kind_; }

    std::string leftText(unsigned page) const { return expandText(left_, page); }
    std::string centerText(unsigned page) const { return expandText(center_, page); }
    std::string rightText(unsigned page) const { return expandText(right_, page); }
    static std::string expandText(const std::string& text, unsigned page);

    // Draws it on the page engine in its current font: a header from the top
    // margin down two lines, a footer on the two lines above the bottom
    // margin. ruleLength is the count of "-" of a text rule.
    void layout(PageEngine& engine, unsigned ruleLength, unsigned page, const LinearScaleableDouble& lineHeight) const;

private:
    void drawRule(PageEngine& engine, double y, unsigned ruleLength, const LinearScaleableDouble& lineHeight) const;

    bool present_;
    bool allPages_;
    bool rule_;
    int kind_;
    std::string left_, center_, right_;
};
