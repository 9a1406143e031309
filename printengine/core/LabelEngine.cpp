// Grid order, blank padding and cell-by-cell placing of labels.
#include "printengine/core/LabelEngine.h"

#include "printengine/core/PrintEngineExceptions.h"

#include <stdexcept>

void LayoutManager::add(PageEngine& engine, std::unique_ptr<PageWidget> widget)
{
    widget->placed(engine);
    widgets_.push_back(std::move(widget));
}

void GridLayoutManager::computeGrid(PageEngine& engine)
{
    const Dimension printable = engine.rectangle().printableSize();
    columns_ = static_cast<unsigned>(printable.width.in(UNIT_IN) / labelSize_.width.in(UNIT_IN) + 0.05);
    rows_ = static_cast<unsigned>(printable.height.in(UNIT_IN) / labelSize_.height.in(UNIT_IN) + 0.05);
}

unsigned GridLayoutManager::columnCount(PageEngine& engine)
{
    computeGrid(engine);
    return columns_;
}

unsigned GridLayoutManager::rowCount(PageEngine& engine)
{
    computeGrid(engine);
    return rows_;
}

void GridLayoutManager::place(PageEngine& engine)
{
    if (widgets_.empty())
        return;
    // The pen is only known to be on the paper once a page is begun (a page
    // size set after the margins leaves it where the old paper had it).
    if (!engine.isPageOpen())
        engine.beginPage();
    const Rectangle& r = engine.rectangle();
    const double tlX = r.printableCorner(0).x.in(UNIT_IN), tlY = r.printableCorner(0).y.in(UNIT_IN);
    const double brX = r.printableCorner(2).x.in(UNIT_IN), brY = r.printableCorner(2).y.in(UNIT_IN);
    const double width = labelSize_.width.in(UNIT_IN), height = labelSize_.height.in(UNIT_IN);
    const double across = labelSpacing_.width.in(UNIT_IN), down = labelSpacing_.height.in(UNIT_IN);
    double px = r.position().x.in(UNIT_IN), py = r.position().y.in(UNIT_IN);
    // The first label goes to the first column at or right of the pen.
    if (px + width > brX) {
        px = tlX;
    } else {
        const double pen = px;
        px = tlX;
        while (px < pen && across > 0)
            px += across;
    }
    for (size_t i = 0; i < widgets_.size(); ++i) {
        widgets_[i]->draw(engine, Point(px, py, UNIT_IN));
        px += across;
        if (px + width > brX + 0.001) {
            px = tlX;
            py -= down;
            if (py - height < brY - 0.001 && i + 1 < widgets_.size()) {
                engine.endPage();
                px = tlX;
                py = tlY;
            }
        }
    }
}

LabelEngine::LabelEngine(PageEngine& engine, const Dimension& labelSize, const Margin& labelMargins,
                         const Dimension& labelSpacing, int labelOrder)
    : pageEngine_(&engine), labelSize_(labelSize), labelMargins_(labelMargins), labelSpacing_(labelSpacing),
      labelOrder_(labelOrder) {}

void LabelEngine::setFontSize(const LinearScaleableDouble& size)
{
    fontSize_.assign(size);
    fontSizeSet_ = true;
}

std::unique_ptr<LabelWidget> LabelEngine::makeWidget(std::shared_ptr<Label> label, bool jobFont)
{
    auto widget = std::make_unique<LabelWidget>(labelSize_, labelMargins_, std::move(label));
    if (jobFont && fontSizeSet_)
        widget->setFontSize(fontSize_);
    return widget;
}

std::unique_ptr<LabelWidget> LabelEngine::blankWidget()
{
    static const char* const empty[8] = {"", "", "", "", "", "", "", ""};
    return std::make_unique<LabelWidget>(labelSize_, labelMargins_, std::make_shared<Label>(8, empty));
}

void LabelEngine::addTextLabel(std::shared_ptr<Label> label) { queue_.push_back(makeWidget(std::move(label), true)); }

void LabelEngine::addLabel(const char* const lines[8], bool breakFlag)
{
    auto label = std::make_shared<Label>(8, lines);
    label->setBreak(breakFlag);
    queue_.push_back(makeWidget(std::move(label), true));
}

void LabelEngine::addAddressLabel(std::shared_ptr<AddressLabel> label)
{
    queue_.push_back(makeWidget(std::move(label), true));
}

void LabelEngine::addAddressLabel(const std::string lines[10], bool breakFlag)
{
    queue_.push_back(makeWidget(std::make_shared<AddressLabel>(lines, breakFlag), true));
}

void LabelEngine::addSackLabel(const std::string lines[6], bool breakFlag)
{
    auto widget = makeWidget(std::make_shared<SackLabel>(lines, breakFlag), false);
    widget->setFace("SwitzerlandNarrow");
    queue_.push_back(std::move(widget));
}

void LabelEngine::addTrayLabel(const std::string lines[6], bool zebraStripe, bool breakFlag)
{
    auto widget = makeWidget(std::make_shared<TrayLabel>(lines, zebraStripe, breakFlag), false);
    widget->setFace("SwitzerlandNarrow");
    queue_.push_back(std::move(widget));
}

void LabelEngine::layOutLabels()
{
    PageEngine& E = *pageEngine_;
    GridLayoutManager grid(labelSize_, labelSpacing_);
    const unsigned C = std::max(1u, grid.columnCount(E));
    const unsigned R = std::max(1u, grid.rowCount(E));
    size_t N = queue_.size();
    size_t a, b;
    switch (labelOrder_) {
    case across: a = 1; b = C; break;
    case downRun: a = (N + C - 1) / C; b = 1; break;
    case downPage: a = R; b = 1; break;
    default: throw PrintEngineLogicException("unknown label order");
    }
    if (labelOrder_ == downPage && C > 1 && N % (R * C) != 0) {
        static const char* const empty[8] = {"", "", "", "", "", "", "", ""};
        for (size_t pad = R * C - N % (R * C); pad > 0; --pad)
            addLabel(empty, false);
        N = queue_.size();
    }
    const Dimension& paper = E.rectangle().size();
    if (N > 0 && paper.height.in(UNIT_IN) == labelSpacing_.height.in(UNIT_IN) &&
        paper.width.in(UNIT_IN) == labelSpacing_.width.in(UNIT_IN)) {
        // One label per sheet: the labels start on the next page.
        if (!E.isPageOpen())
            E.beginPage();
        E.placeText(Point(E.rectangle().position()), " ");
        E.endPage();
    }

    size_t base = 0, remaining = N;
    unsigned rowsLeft = R, pages = 0;
    while (remaining > 0) {
        for (unsigned c = 0; c < C && remaining > 0; ++c) {
            const size_t k = c * a + base;
            if (k < N && queue_[k]) {
                grid.add(E, std::move(queue_[k]));
                --remaining;
            } else {
                grid.add(E, blankWidget());
            }
        }
        base += b;
        if (--rowsLeft == 0) {
            rowsLeft = R;
            ++pages;
            if (labelOrder_ == downPage)
                base = static_cast<size_t>(R) * C * pages;
        }
    }
    grid.place(E);
    E.endDoc();
    queue_.clear();
}
