// Collects the labels of one label job and lays them out on label sheets:
// the label order decides how the queued labels fill the grid (across, down
// through the whole run, or down page by page), blank labels pad the grid
// where the order needs them, and a grid layout manager draws the widgets
// cell by cell, starting new rows and pages as they fill.
//
// Across and down a page, a sheet is laid out and drawn as soon as its labels
// are queued, so a run holds at most one sheet of labels however long it is;
// down the run needs the whole run first and keeps it packed (LabelQueue).
#pragma once

#include "printengine/core/LabelQueue.h"
#include "printengine/core/LabelWidget.h"

#include <memory>
#include <string>
#include <vector>

enum LabelOrder : int { across = 0, downRun = 1, downPage = 2 };

class LayoutManager {
public:
    virtual ~LayoutManager() = default;
    virtual void add(PageEngine& engine, std::unique_ptr<PageWidget> widget);
    virtual void place(PageEngine& engine) = 0;

protected:
    std::vector<std::unique_ptr<PageWidget>> widgets_;
};

class GridLayoutManager : public LayoutManager {
public:
    GridLayoutManager(const Dimension& labelSize, const Dimension& labelSpacing)
        : labelSize_(labelSize), labelSpacing_(labelSpacing) {}
    void computeGrid(PageEngine& engine);
    unsigned columnCount(PageEngine& engine);
    unsigned rowCount(PageEngine& engine);
    // Draws the held widgets, the first ever from the pen position, each
    // later one in the cell after the one drawn before it (a page is ended
    // only when another widget follows), then lets them go with their labels.
    void place(PageEngine& engine) override;
    bool started() const { return started_; }

private:
    void start(PageEngine& engine);

    Dimension labelSize_;
    Dimension labelSpacing_;
    unsigned columns_ = 0;
    unsigned rows_ = 0;
    // Where the next widget goes (inches), once the first has been placed.
    bool started_ = false;
    bool pageFull_ = false;
    double px_ = 0, py_ = 0;
};

class LabelEngine {
public:
    LabelEngine(PageEngine& engine, const Dimension& labelSize, const Margin& labelMargins,
                const Dimension& labelSpacing, int labelOrder);

    void setFontSize(const LinearScaleableDouble& size);
    // Labels of the run that layOutLabels has not finished yet (also those
    // whose sheets are already drawn).
    unsigned queuedCount() const { return runCount_; }
    void addTextLabel(std::shared_ptr<Label> label);
    void addLabel(const char* const lines[8], bool breakFlag);
    void addAddressLabel(std::shared_ptr<AddressLabel> label);
    void addAddressLabel(const std::string lines[10], bool breakFlag);
    void addSackLabel(const std::string lines[6], bool breakFlag);
    void addTrayLabel(const std::string lines[6], bool zebraStripe, bool breakFlag);
    // Lays out and draws the labels still queued, ends the document and
    // empties the queue.
    void layOutLabels();

private:
    void queue(const Label& label, bool containerFace);
    void layOutFullSheet();
    void startRun();
    void handOver(size_t acrossStep, size_t rowStep);
    std::unique_ptr<LabelWidget> queuedWidget(size_t index) const;
    std::unique_ptr<LabelWidget> blankWidget() const;

    PageEngine* pageEngine_;
    Dimension labelSize_;
    Margin labelMargins_;
    Dimension labelSpacing_;
    bool fontSizeSet_ = false;
    LinearScaleableDouble fontSize_{0, UNIT_PT};
    int labelOrder_;

    LabelQueue queue_;
    unsigned runCount_ = 0;
    // Made with the first sheet of a run, gone with the run.
    std::unique_ptr<GridLayoutManager> grid_;
    unsigned columns_ = 1, rows_ = 1;
};
