// Grid order, blank padding and cell-by-cell placing of labels, a sheet at a
// time.
#include "printengine/core/LabelEngine.h"

#include "printengine/core/PrintEngineExceptions.h"

#include <algorithm>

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

void GridLayoutManager::start(PageEngine& engine)
{
    // The pen is only known to be on the paper once a page is begun (a page
    // size set after the margins leaves it where the old paper had it).
    if (!engine.isPageOpen())
        engine.beginPage();
    const Rectangle& r = engine.rectangle();
    const double tlX = r.printableCorner(0).x.in(UNIT_IN);
    const double brX = r.printableCorner(2).x.in(UNIT_IN);
    const double across = labelSpacing_.width.in(UNIT_IN);
    px_ = r.position().x.in(UNIT_IN);
    py_ = r.position().y.in(UNIT_IN);
    // The first label goes to the first column at or right of the pen.
    if (px_ + labelSize_.width.in(UNIT_IN) > brX) {
        px_ = tlX;
    } else {
        const double pen = px_;
        px_ = tlX;
        while (px_ < pen && across > 0)
            px_ += across;
    }
    started_ = true;
}

void GridLayoutManager::place(PageEngine& engine)
{
    if (widgets_.empty())
        return;
    if (!started_)
        start(engine);
    const Rectangle& r = engine.rectangle();
    const double tlX = r.printableCorner(0).x.in(UNIT_IN), tlY = r.printableCorner(0).y.in(UNIT_IN);
    const double brX = r.printableCorner(2).x.in(UNIT_IN), brY = r.printableCorner(2).y.in(UNIT_IN);
    const double width = labelSize_.width.in(UNIT_IN), height = labelSize_.height.in(UNIT_IN);
    const double across = labelSpacing_.width.in(UNIT_IN), down = labelSpacing_.height.in(UNIT_IN);
    for (const std::unique_ptr<PageWidget>& widget : widgets_) {
        if (pageFull_) {
            engine.endPage();
            px_ = tlX;
            py_ = tlY;
            pageFull_ = false;
        }
        widget->draw(engine, Point(px_, py_, UNIT_IN));
        px_ += across;
        if (px_ + width > brX + 0.001) {
            px_ = tlX;
            py_ -= down;
            pageFull_ = py_ - height < brY - 0.001;
        }
    }
    widgets_.clear();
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

void LabelEngine::queue(const Label& label, bool containerFace)
{
    LabelQueue::Style style;
    style.containerFace = containerFace;
    style.jobFontSize = !containerFace && fontSizeSet_;
    style.fontPoints = fontSize_.in(UNIT_PT);
    queue_.push(label, style);
    ++runCount_;
}

std::unique_ptr<LabelWidget> LabelEngine::queuedWidget(size_t index) const
{
    const LabelQueue::Style& style = queue_.style(index);
    auto widget = std::make_unique<LabelWidget>(labelSize_, labelMargins_, queue_.label(index));
    if (style.containerFace)
        widget->setFace("SwitzerlandNarrow");
    if (style.jobFontSize)
        widget->setFontSize(points(style.fontPoints));
    return widget;
}

std::unique_ptr<LabelWidget> LabelEngine::blankWidget() const
{
    static const char* const empty[8] = {"", "", "", "", "", "", "", ""};
    return std::make_unique<LabelWidget>(labelSize_, labelMargins_, std::make_shared<Label>(8, empty));
}

void LabelEngine::addTextLabel(std::shared_ptr<Label> label)
{
    queue(*label, false);
    layOutFullSheet();
}

void LabelEngine::addLabel(const char* const lines[8], bool breakFlag)
{
    Label label(8, lines);
    label.setBreak(breakFlag);
    queue(label, false);
    layOutFullSheet();
}

void LabelEngine::addAddressLabel(std::shared_ptr<AddressLabel> label)
{
    queue(*label, false);
    layOutFullSheet();
}

void LabelEngine::addAddressLabel(const std::string lines[10], bool breakFlag)
{
    queue(AddressLabel(lines, breakFlag), false);
    layOutFullSheet();
}

void LabelEngine::addSackLabel(const std::string lines[6], bool breakFlag)
{
    queue(SackLabel(lines, breakFlag), true);
    layOutFullSheet();
}

void LabelEngine::addTrayLabel(const std::string lines[6], bool zebraStripe, bool breakFlag)
{
    queue(TrayLabel(lines, zebraStripe, breakFlag), true);
    layOutFullSheet();
}

void LabelEngine::startRun()
{
    if (grid_)
        return;
    PageEngine& E = *pageEngine_;
    grid_ = std::make_unique<GridLayoutManager>(labelSize_, labelSpacing_);
    columns_ = std::max(1u, grid_->columnCount(E));
    rows_ = std::max(1u, grid_->rowCount(E));
}

// Across and down a page, a full sheet is the same whatever follows it: it
// is laid out now, and only the next sheet's labels are kept.
void LabelEngine::layOutFullSheet()
{
    if (labelOrder_ != across && labelOrder_ != downPage)
        return;
    startRun();
    if (queue_.size() < static_cast<size_t>(rows_) * columns_)
        return;
    if (labelOrder_ == across)
        handOver(1, columns_);
    else
        handOver(rows_, 1);
    queue_.clear();
}

// Hands the queued labels to the grid in grid order, each row a step of
// rowStep entries from the one before, each cell of a row acrossStep entries
// from the one before (a blank widget where that passes the queue's end),
// and places them a sheet at a time.
void LabelEngine::handOver(size_t acrossStep, size_t rowStep)
{
    PageEngine& E = *pageEngine_;
    const size_t N = queue_.size();
    if (N == 0)
        return;
    if (!grid_->started()) {
        const Dimension& paper = E.rectangle().size();
        if (paper.height.in(UNIT_IN) == labelSpacing_.height.in(UNIT_IN) &&
            paper.width.in(UNIT_IN) == labelSpacing_.width.in(UNIT_IN)) {
            // One label per sheet: the labels start on the next page.
            if (!E.isPageOpen())
                E.beginPage();
            E.placeText(Point(E.rectangle().position()), " ");
            E.endPage();
        }
    }
    size_t base = 0, remaining = N;
    unsigned rowsLeft = rows_, pages = 0;
    while (remaining > 0) {
        for (unsigned c = 0; c < columns_ && remaining > 0; ++c) {
            const size_t k = c * acrossStep + base;
            if (k < N) {
                grid_->add(E, queuedWidget(k));
                --remaining;
            } else {
                grid_->add(E, blankWidget());
            }
        }
        base += rowStep;
        if (--rowsLeft == 0) {
            rowsLeft = rows_;
            ++pages;
            if (labelOrder_ == downPage)
                base = static_cast<size_t>(rows_) * columns_ * pages;
            grid_->place(E);
        }
    }
    grid_->place(E);
}

void LabelEngine::layOutLabels()
{
    startRun();
    const size_t R = rows_, C = columns_;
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
        const Label blank(8, empty);
        for (size_t pad = R * C - N % (R * C); pad > 0; --pad)
            queue(blank, false);
        N = queue_.size();
    }
    handOver(a, b);
    queue_.clear();
    grid_.reset();
    runCount_ = 0;
    pageEngine_->endDoc();
}
