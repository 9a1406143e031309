// Items a layout manager places on a page. The label widget draws one label
// inside its cell: it fits the text lines by shrinking the leading and then
// the font, draws barcode lines with the barcode faces (at the top of the
// label when they come before any text, else by the bottom rule), and draws
// sack and tray labels in their fixed layouts, tray labels with zebra
// stripes when they ask for them.
#pragma once

#include "printengine/core/Label.h"
#include "printengine/core/PageEngine.h"

#include <memory>
#include <string>

class PageWidget {
public:
    virtual ~PageWidget() = default;
    virtual void placed(PageEngine&) {}
    virtual void draw(PageEngine& engine, const Point& origin) = 0;
    virtual Dimension size(PageEngine& engine) = 0;
};

class LabelWidget : public PageWidget {
public:
    LabelWidget(const Dimension& labelSize, const Margin& labelMargins, std::shared_ptr<Label> label);
    ~LabelWidget() override;

    void draw(PageEngine& engine, const Point& origin) override;
    Dimension size(PageEngine&) override { return labelSize_; }

    const std::string& face() const { return face_; }
    void setFace(const std::string& face) { face_ = face; }
    const LinearScaleableDouble& fontSize() const { return fontSize_; }
    void setFontSize(const LinearScaleableDouble& size) { fontSize_.assign(size); }
    const Label& label() const { return *label_; }

private:
    struct Fit;
    Fit fit(PageEngine& engine, LinearScaleableDouble& lineHeight);
    void drawZebraStripes(PageEngine& engine, double left, double y0);
    void placeIntelligentMail(PageEngine& engine, const Point& pen, double labelLeft, const std::string& bars);

    Dimension labelSize_;
    Margin labelMargins_;
    std::shared_ptr<Label> label_;
    std::string face_ = "Mono";
    LinearScaleableDouble fontSize_{11.0, UNIT_PT};
};
