// Building and searching tab stops.
#include "printengine/core/TabStops.h"

// Builds evenly spaced stops and finds the next one by scanning them in stored order; ReportEngine
// uses this to move its pen at a tab character.
TabStops::TabStops(const LinearScaleableDouble& first, const LinearScaleableDouble& last,
                   const LinearScaleableDouble& interval)
{
    if (first > last)
        return;
    // Without this exit the loop below would not get past last.
    if (interval <= LinearScaleableDouble(0, interval.unit())) {
        stops_.push_back(first);
        return;
    }
    // Multiplying by i keeps rounding errors from adding up.
    for (int i = 0;; ++i) {
        LinearScaleableDouble stop = first;
        stop += LinearScaleableDouble(interval.magnitude() * i, interval.unit());
        if (stop > last)
            break;
        stops_.push_back(stop);
    }
}

LinearScaleableDouble TabStops::nextTab(const LinearScaleableDouble& position) const
{
    for (const LinearScaleableDouble& stop : stops_)
        if (stop > position)
            return stop;
    return position;
}
