// Page-number expansion and drawing of report headers and footers.
#include "printengine/core/HeaderFooter.h"

#include "printengine/core/PageEngine.h"

#include <cctype>

// Expands page numbers in three stored texts and draws them, with an optional rule, at the top or
// bottom of a page. layout expands the texts for the given page, places them, has drawRule add the
// rule and leaves the pen at a new position. Text widths come from the engine's current font, so
// that must be set first. Heights grow upward in inches, so subtracting a line height moves down
// the paper.
HeaderFooter::HeaderFooter(int kind, bool allPages, const std::string& left, const std::string& center,
                           const std::string& right, bool rule)
    : present_(!left.empty() || !center.empty() || !right.empty()), allPages_(allPages), rule_(rule), kind_(kind),
      left_(left), center_(center), right_(right) {}

std::string HeaderFooter::expandText(const std::string& text, unsigned page)
{
    const std::string number = std::to_string(page);
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '%' || i + 1 >= text.size()) {
            // A "%" at the very end is printed as it stands.
            out += c;
            ++i;
            continue;
        }
        const char next = text[i + 1];
        if (next == 'p') {
            out += number;
            i += 2;
        } else if (next == '%') {
            out += '%';
            i += 2;
        } else if (next >= '1' && next <= '9' && i + 2 < text.size() && text[i + 2] == 'p') {
            const size_t width = static_cast<size_t>(next - '0');
            // Pads on the left and never cuts: "%3p" gives two blanks and 7 on page 7, but all of
            // 1234 on page 1234.
            if (number.size() < width)
                out.append(width - number.size(), ' ');
            out += number;
            i += 3;
        } else if (next >= '1' && next <= '9') {
            // Without a "p" after the digit both characters are plain text, so "%3x" comes out
            // unchanged.
            out += c;
            out += next;
            i += 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

void HeaderFooter::drawRule(PageEngine& engine, double y, unsigned ruleLength, const LinearScaleableDouble& lineHeight) const
{
    const Rectangle& r = engine.rectangle();
    const LinearScaleableDouble left = r.printableCorner(0).x;
    if (engine.drawsRules()) {
        const double ruleY = y - 0.5 * lineHeight.in(UNIT_IN);
        engine.placeBox(Point(left, inches(ruleY)), inches(0), r.printableSize().width, false, 0, inches(0.005));
        return;
    }
    // Also keeps ruleLength - 1 below from wrapping round to a huge count.
    if (ruleLength == 0)
        return;
    engine.placeText(Point(left, inches(y)), std::string(ruleLength, '-'));
    // The second run starts half a dash further right to cover the gaps of the first; one dash
    // shorter, it stays within the first run's width.
    const LinearScaleableDouble dash = engine.textWidth("-");
    engine.placeText(Point(left + LinearScaleableDouble(dash.in(left.unit()) / 2, left.unit()), inches(y)),
                     std::string(ruleLength - 1, '-'));
}

void HeaderFooter::layout(PageEngine& engine, unsigned ruleLength, unsigned page, const LinearScaleableDouble& lineHeight) const
{
    // allPages_ is not consulted here, so the caller has to test showsOnFirstPage before drawing
    // page 1.
    if (!present_)
        return;
    const Rectangle& r = engine.rectangle();
    const double L = lineHeight.in(UNIT_IN);
    const std::string texts[3] = {leftText(page), centerText(page), rightText(page)};
    auto placeTexts = [&](double leftX, double rightX, double y) {
        if (!texts[0].empty())
            engine.placeText(Point(leftX, y, UNIT_IN), texts[0]);
        if (!texts[1].empty()) {
            const double w = engine.textWidth(texts[1]).in(UNIT_IN);
            // With edges at 1 and 7.5 and a text 1.5 wide, it starts at 1 + (6.5 - 1.5) / 2 = 3.5.
            engine.placeText(Point(leftX + ((rightX - leftX) - w) / 2, y, UNIT_IN), texts[1]);
        }
        if (!texts[2].empty()) {
            const double w = engine.textWidth(texts[2]).in(UNIT_IN);
            engine.placeText(Point(rightX - w, y, UNIT_IN), texts[2]);
        }
    };

    if (kind_ == HEADER) {
        const Point c0 = r.printableCorner(0);
        const double left = c0.x.in(UNIT_IN), top = c0.y.in(UNIT_IN);
        placeTexts(left, r.printableCorner(1).x.in(UNIT_IN), top);
        if (hasRule())
            drawRule(engine, top - L, ruleLength, lineHeight);
        // The body begins two lines below the top margin.
        engine.rectangle().setPosition(Point(left, top - 2 * L, UNIT_IN));
    } else {
        // With bottom at 0.5 and lines of 0.2, the rule goes to 0.9 and the texts to 0.7, where
        // the pen stays.
        const Point c3 = r.printableCorner(3);
        const double left = c3.x.in(UNIT_IN), bottom = c3.y.in(UNIT_IN);
        if (hasRule())
            drawRule(engine, bottom + 2 * L, ruleLength, lineHeight);
        placeTexts(left, r.printableCorner(2).x.in(UNIT_IN), bottom + L);
        engine.rectangle().setPosition(Point(left, bottom + L, UNIT_IN));
    }
}
