// Report tab stops: lengths measured from the left edge of the current
// column, kept in the order added (not sorted).
#pragma once

#include "printengine/core/LinearScaleableDouble.h"

#include <vector>

class TabStops {
public:
    TabStops() = default;
    // first, first + interval, ... up to and including last; an interval of
    // zero or less gives the single stop first.
    TabStops(const LinearScaleableDouble& first, const LinearScaleableDouble& last, const LinearScaleableDouble& interval);
    void addTab(const LinearScaleableDouble& position) { stops_.push_back(position); }
    // The first stop, in the order added, beyond the position; the position
    // itself when there is none.
    LinearScaleableDouble nextTab(const LinearScaleableDouble& position) const;
    const std::vector<LinearScaleableDouble>& stops() const { return stops_; }

private:
    std::vector<LinearScaleableDouble> stops_;
};
