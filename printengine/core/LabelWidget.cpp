// Fitting and drawing one label in its cell.
#include "printengine/core/LabelWidget.h"

#include "printengine/core/IntelligentMailBarcode.h"

#include <algorithm>
#include <cctype>

namespace {
std::string upperCased(const std::string& s)
{
    std::string u = s;
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

double pt(double x) { return x / 72.0; }  // points as inches

// Clear space kept between the container bar code and the text or zebra
// stripes to its right.
const double containerBarsGap = 0.01;
// Where the text of a sack label and the zebra stripes and origin of a tray
// label start, right of the container bar code's start, when the bar code
// fits before them.
const double sackTextOffset = 1.2;
const double trayStripesOffset = 1.35;
}  // namespace

struct LabelWidget::Fit {
    bool sack = false;
    bool tray = false;
    bool shrunk = false;
};

LabelWidget::LabelWidget(const Dimension& labelSize, const Margin& labelMargins, std::shared_ptr<Label> label)
    : labelSize_(labelSize), labelMargins_(labelMargins), label_(std::move(label))
{
    if (label_)
        label_->hold();
}

LabelWidget::~LabelWidget()
{
    if (label_)
        label_->release();
}

LabelWidget::Fit LabelWidget::fit(PageEngine& E, LinearScaleableDouble& H)
{
    const Label& label = *label_;
    const LinearScaleableDouble minimum = points(label.hasBarcode() ? 6 : 8);
    const double innerHeight = (labelSize_.height - labelMargins_.top - labelMargins_.bottom).in(UNIT_IN);
    const double innerWidth = (labelSize_.width - labelMargins_.left - labelMargins_.right).in(UNIT_IN);
    const std::string lastLine = label.lineCount() ? label.getLine(label.lineCount() - 1) : std::string();
    Fit f;
    do {
        double T = 0, W = 0;
        for (unsigned i = 0; i < label.lineCount(); ++i) {
            const std::string& line = label.getLine(i);
            if (line.empty())
                continue;
            if (label.isPlanetLine(i) && E.isFontAvailable("Planet", points(12)))
                T += pt(12) + 0.075;
            else if (label.isPostnetLine(i) && E.isFontAvailable("Postnet", points(12)))
                T += pt(12) + 0.075;
            else if (label.isIMbLine(i) && E.isFontAvailable("usps4cb", points(16)))
                T += pt(16);
            else if (label.isIMbLine(i) && E.isFontAvailable("IMb", points(16)))
                T += pt(16);
            else if (label.isI2of5Line(i) && E.isFontAvailable("I2of5", fontSize_))
                (lastLine == "1" || lastLine == "0" ? f.tray : f.sack) = true;
            else {
                T += H.in(UNIT_IN);
                W = std::max(W, E.textWidthIn(face_, fontSize_, line).in(UNIT_IN));
            }
        }
        f.shrunk = T > innerHeight || W > innerWidth;
        if (f.shrunk) {
            H.subtractPlain(0.25);
            if (H.in(UNIT_PT) * 1.2 < fontSize_.in(UNIT_PT)) {
                fontSize_.subtractPlain(1.0);
                H = E.lineHeightIn(face_, fontSize_);
                H.changeUnit(UNIT_PT);
                if (E.driverKind() == 4 && H < fontSize_)
                    fontSize_.assign(H);
            }
        }
    } while (!f.sack && !f.tray && f.shrunk && fontSize_ >= minimum);
    if (f.shrunk) {
        fontSize_.assign(minimum);
        H = points(minimum.in(UNIT_PT) - 0.25);
    }
    return f;
}

void LabelWidget::drawZebraStripes(PageEngine& E, double left, double y0)
{
    double zx = left;
    const double zy = y0 - 0.07 - 0.72 - 0.7 + 0.01;
    for (int stripe = 0; stripe < 4; ++stripe) {
        double ax = zx, bx = zx + 0.2;
        for (int line = 0; line < 20; ++line) {
            E.placeLine(Point(ax, zy, UNIT_IN), Point(bx, zy + 0.3, UNIT_IN), inches(0.01));
            ax += 0.01;
            bx += 0.01;
        }
        zx += 0.4;
    }
}

void LabelWidget::placeIntelligentMail(PageEngine& E, const Point& pen, double labelLeft, const std::string& bars)
{
    // The bars start at the label's text margin, at the face's own 24 bars
    // an inch where the label leaves room for that, and stay on their label
    // and on the printable part of the sheet: a label too narrow gets its
    // bars narrowed to the room it has.
    const double printableRight = E.rectangle().printableCorner(2).x.in(UNIT_IN);
    const double right = std::min(labelLeft + labelSize_.width.in(UNIT_IN), printableRight);
    E.placeUsps4cbWithin(pen, bars, inches(right - pen.x.in(UNIT_IN)));
}

void LabelWidget::draw(PageEngine& E, const Point& O)
{
    const Label& label = *label_;
    fontSize_.changeUnit(UNIT_PT);
    LinearScaleableDouble H = E.lineHeightIn(face_, fontSize_);
    H.changeUnit(UNIT_PT);
    const Fit f = fit(E, H);

    const double top = labelMargins_.top.in(UNIT_IN), bottom = labelMargins_.bottom.in(UNIT_IN);
    const double left = labelMargins_.left.in(UNIT_IN), height = labelSize_.height.in(UNIT_IN);
    const double width = labelSize_.width.in(UNIT_IN);
    const double ox = O.x.in(UNIT_IN), oy = O.y.in(UNIT_IN);
    double px = ox + left, py = oy - top;
    const double x0 = px, y0 = py;
    std::string bold;
    int textSteps = 0;
    // How far right of the container bar code's start the text, origin and
    // stripes beside it begin.
    double besideBars = f.tray ? trayStripesOffset : sackTextOffset;
    auto F = [&] { return fontSize_.in(UNIT_PT); };
    auto setFH = [&](double f, double h) {
        fontSize_ = points(f);
        H = points(h);
    };
    // After a bar line: its height, the excess of the font over the leading, and a gap.
    auto afterBars = [&](double barPoints) {
        py -= pt(barPoints);
        if (F() > H.in(UNIT_PT))
            py -= pt(F() - H.in(UNIT_PT));
        py -= 0.075;
    };

    for (unsigned i = 0; i < label.lineCount(); ++i) {
        std::string s = upperCased(label.getLine(i));
        const bool text = !s.empty();
        if (text && label.isPostnetLine(i) && E.isFontAvailable("Postnet", points(12))) {
            E.setFont("Postnet", points(12));
            if (textSteps > 0)
                py = oy - top - height + bottom + pt(12) + 0.05;
            E.placePostnet(Point(px, py, UNIT_IN), s);
            afterBars(12);
        } else if (text && label.isPlanetLine(i) && E.isFontAvailable("Planet", points(12))) {
            E.setFont("Planet", points(12));
            if (textSteps > 0)
                py = oy - top - height + bottom + pt(12) + 0.05;
            E.placePlanet(Point(px, py, UNIT_IN), s);
            afterBars(12);
        } else if (text && label.isIMbLine(i) && E.isFontAvailable("usps4cb", points(16))) {
            E.setFont("usps4cb", points(16));
            if (textSteps > 0)
                py = oy - top - height + bottom + pt(16) + 0.03;
            const std::string bars = s.size() >= 20 ? encodeIntelligentMail(s) : std::string();
            placeIntelligentMail(E, Point(px, py, UNIT_IN), ox, bars);
            afterBars(16);
        } else if (text && label.isIMbLine(i) && E.isFontAvailable("IMb", points(16))) {
            E.setFont("IMb", points(16));
            if (textSteps > 0)
                py = oy - top - height + bottom + pt(16) + 0.03;
            E.placeIMb(Point(px, py, UNIT_IN), s);
            afterBars(16);
        } else if (text && label.isI2of5Line(i) && E.isFontAvailable("I2of5", inches(f.tray ? 0.7 : 0.72))) {
            py = y0 - 0.07;
            px += 0.165;
            if (f.tray) {
                py -= 0.72;
                E.setFont("I2of5", inches(0.7));
            } else {
                E.setFont("I2of5", inches(0.72));
            }
            // The bars end before the sack text or the tray's zebra stripes;
            // where that is too short for elements a scanner reads, the bars
            // take the width they need (within the label) and what stands
            // beside them moves right.
            const double readable = E.readableI2of5Width(s).in(UNIT_IN);
            const double room = std::min(std::max(besideBars - containerBarsGap, readable), ox + width - px);
            besideBars = std::max(besideBars, room + containerBarsGap);
            E.placeI2of5Within(Point(px, py, UNIT_IN), s, inches(room));
            if (f.tray) {
                px += 0.4;
                py -= 0.8;
                E.setFont(face_, points(6));
                E.placeText(Point(px, py, UNIT_IN), s);
            }
        } else {
            if (f.sack) {
                switch (i) {
                case 1: setFH(6, 8); py = y0 - 0.2; px += besideBars; break;
                case 2: setFH(9, 10); break;
                case 4: setFH(6, 8); py -= pt(8); break;
                case 5: bold = face_ + " Bold"; setFH(18, 17); py = y0 - 0.2; px += 1.25; break;
                default: break;
                }
            } else if (f.tray) {
                switch (i) {
                case 1: setFH(6, 8); py = y0 - 0.1; px = x0 + 0.165; break;
                case 2: setFH(13, 16); break;
                case 4: setFH(6, 8); py = y0 - 0.07 - 0.72 - 0.8; px = x0 + 0.165 + besideBars; break;
                case 5: bold = face_ + " Bold"; setFH(18, 17); py = y0 - 0.2; px += 0.8; break;
                case 6:
                    if (s == "1")
                        drawZebraStripes(E, x0 + 0.165 + besideBars, y0);
                    s.clear();
                    break;
                default: break;
                }
            }
            E.setFont(bold.empty() ? face_ : bold, fontSize_);
            bold.clear();
            if (!s.empty())
                E.placeText(Point(px, py, UNIT_IN), s);
            if (!s.empty() || f.sack || f.tray)
                py -= H.in(UNIT_IN);
            ++textSteps;
        }
    }
}
