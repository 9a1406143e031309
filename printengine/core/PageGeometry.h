// Page geometry on unit-carrying lengths: points, paper sizes, margins, the
// page rectangle every page engine draws on, and the key by which the raw page
// engine orders items. Page coordinates run from the bottom-left corner of the
// paper, x to the right and y upward.
#pragma once

#include "printengine/core/LinearScaleableDouble.h"

struct Point {
    LinearScaleableDouble x, y;

    Point() = default;
    Point(double x, double y, int unit) : x(x, unit), y(y, unit) {}
    Point(const LinearScaleableDouble& x, const LinearScaleableDouble& y) : x(x), y(y) {}
    void assign(const Point& p) { x.assign(p.x); y.assign(p.y); }
};
bool operator!=(const Point& a, const Point& b);
inline bool operator==(const Point& a, const Point& b) { return !(a != b); }

// Stored height first, but every constructor takes the width first.
struct Dimension {
    LinearScaleableDouble height, width;

    Dimension() : height(11.0), width(8.5) {}
    Dimension(double width, double height, int unit) : height(height, unit), width(width, unit) {}
    Dimension(const LinearScaleableDouble& width, const LinearScaleableDouble& height) : height(height), width(width) {}
    void assign(const Dimension& d) { height.assign(d.height); width.assign(d.width); }
};
bool operator!=(const Dimension& a, const Dimension& b);
inline bool operator==(const Dimension& a, const Dimension& b) { return !(a != b); }

struct Margin {
    LinearScaleableDouble top, bottom, left, right;

    Margin() = default;
    Margin(double top, double bottom, double left, double right, int unit)
        : top(top, unit), bottom(bottom, unit), left(left, unit), right(right, unit) {}
    void assign(const Margin& m) { top.assign(m.top); bottom.assign(m.bottom); left.assign(m.left); right.assign(m.right); }
};

// The page rectangle: the pen position of the page engine working on it, the
// paper, the margins and the orientation (0 portrait, 1 landscape).
class Rectangle {
public:
    Rectangle();

    const Point& position() const { return position_; }
    Point& position() { return position_; }
    void setPosition(const Point& p) { position_.assign(p); }
    const Dimension& size() const { return size_; }
    void setSize(const Dimension& d) { size_.assign(d); }
    const Margin& margins() const { return margins_; }
    void setMargins(const Margin& m) { margins_.assign(m); }
    int orientation() const { return orientation_; }
    void setOrientation(int o) { orientation_ = o; }

    Point paperCorner(int index) const;
    Point printableCorner(int index) const;
    Dimension printableSize() const;
    void assign(const Rectangle& r);

private:
    Point position_;
    Dimension size_;
    Margin margins_;
    int orientation_ = 0;
};

class PositionKey {
public:
    explicit PositionKey(const Point& p, int mode = 0) : point_(p), mode_(mode) {}
    const Point& point() const { return point_; }
    int mode() const { return mode_; }
    // Mode 3 reads top to bottom, then left to right; every other mode the reverse.
    bool operator<(const PositionKey& other) const;

private:
    Point point_;
    int mode_;
};
