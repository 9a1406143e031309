// Collects the labels of one label job and lays them out on label sheets:
// the label order decides how the queued labels fill the grid (across, down
// through the whole run, or down page by page), blank labels pad the grid
// where the order needs them, and a grid layout manager draws the widgets
// cell by cell, starting new rows and pages as they fill.
#pragma once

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
    void place(PageEngine& engine) override;

private:
    Dimension labelSize_;
    Dimension labelSpacing_;
    unsigned columns_ = 0;
    unsigned rows_ = 0;
};

class LabelEngine {
public:
    LabelEngine(PageEngine& engine, const Dimension& labelSize, const Margin& labelMargins,
                const Dimension& labelSpacing, int labelOrder);

    void setFontSize(const LinearScaleableDouble& size);
    unsigned queuedCount() const { return static_cast<unsigned>(queue_.size()); }
    void addTextLabel(std::shared_ptr<Label> label);
    void addLabel(const char* const lines[8], bool breakFlag);
    void addAddressLabel(std::shared_ptr<AddressLabel> label);
    void addAddressLabel(const std::string lines[10], bool breakFlag);
    void addSackLabel(const std::string lines[6], bool breakFlag);
    void addTrayLabel(const std::string lines[6], bool zebraStripe, bool breakFlag);
    void layOutLabels();

private:
    std::unique_ptr<LabelWidget> makeWidget(std::shared_ptr<Label> label, bool jobFont);
    std::unique_ptr<LabelWidget> blankWidget();

    std::vector<std::unique_ptr<LabelWidget>> queue_;
    PageEngine* pageEngine_;
    Dimension labelSize_;
    Margin labelMargins_;
    Dimension labelSpacing_;
    bool fontSizeSet_ = false;
    LinearScaleableDouble fontSize_{0, UNIT_PT};
    int labelOrder_;
};
