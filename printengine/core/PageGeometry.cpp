// Corners and printable area of the page rectangle, and the item order of
// position keys.
#include "printengine/core/PageGeometry.h"

// Computes the corners and the printable area of a page from its paper size and margins, and
// decides which of two positions comes first. Corners are numbered clockwise from the top left,
// and printableSize is the difference of two opposite ones. Since y grows upward, the top margin
// is taken off the height while the bottom margin is itself a coordinate.
bool operator!=(const Point& a, const Point& b) { return a.x != b.x || a.y != b.y; }
bool operator!=(const Dimension& a, const Dimension& b) { return a.height != b.height || a.width != b.width; }

// The pen starts at the top left of the paper, y = 11 inches.
Rectangle::Rectangle()
    : position_(0, 11.0, UNIT_IN), size_(8.5, 11.0, UNIT_IN), margins_(0, 0, 0, 0, UNIT_IN) {}

Point Rectangle::paperCorner(int index) const
{
    const LinearScaleableDouble zero(0, size_.width.unit());
    switch (index) {
    case 0: return Point(zero, size_.height);
    case 1: return Point(size_.width, size_.height);
    case 2: return Point(size_.width, LinearScaleableDouble(0, size_.height.unit()));
    case 3: return Point(zero, LinearScaleableDouble(0, size_.height.unit()));
    default: return Point();
    }
}

Point Rectangle::printableCorner(int index) const
{
    switch (index) {
    // With 11 inch paper and a 1 inch top margin, y is 10.
    case 0: return Point(margins_.left, size_.height - margins_.top);
    case 1: return Point(size_.width - margins_.right, size_.height - margins_.top);
    case 2: return Point(size_.width - margins_.right, margins_.bottom);
    case 3: return Point(margins_.left, margins_.bottom);
    default: return Point();
    }
}

Dimension Rectangle::printableSize() const
{
    const Point topLeft = printableCorner(0);
    const Point bottomRight = printableCorner(2);
    return Dimension(bottomRight.x - topLeft.x, topLeft.y - bottomRight.y);
}

void Rectangle::assign(const Rectangle& r)
{
    position_.assign(r.position_);
    size_.assign(r.size_);
    margins_.assign(r.margins_);
    orientation_ = r.orientation_;
}

bool PositionKey::operator<(const PositionKey& other) const
{
    // Only this key's mode is consulted, so keys sorted together must share one mode.
    if (mode_ == 3) {
        if (point_.y != other.point_.y)
            return point_.y > other.point_.y;
        return point_.x < other.point_.x;
    }
    if (point_.y != other.point_.y)
        return point_.y < other.point_.y;
    return point_.x > other.point_.x;
}
