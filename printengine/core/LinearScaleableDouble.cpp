// The unit table and the arithmetic of unit-carrying lengths.
#include "printengine/core/LinearScaleableDouble.h"

#include <ostream>

namespace {
struct UnitRow {
    const char* name;
    double factor;  // units of this code in one base unit (a thousandth of an inch)
};
// Indexed directly by LengthUnit, so the rows must stay in the order of that enum.
const UnitRow unitTable[] = {
    {"microns", 1},
    {"pt", 0.072},
    {" 1/100th mm", 2.54},
    {"mm", 0.0254},
    {"cm", 0.00254},
    {"in", 0.001},
};
// UNIT_IN is the upper bound because it is the last code; a unit added after it needs both a row
// above and a new bound here.
bool knownUnit(int unit) { return unit >= 0 && unit <= UNIT_IN; }
}  // namespace

LinearScale& LinearScale::instance()
{
    // Shared by every value and never destroyed, so values in static storage
    // stay usable during shutdown.
    static LinearScale* scale = new LinearScale;
    return *scale;
}

// An unknown code gets factor 1, so its values convert as if they were in the base unit.
double LinearScale::factor(int unit) { return knownUnit(unit) ? unitTable[unit].factor : 1; }

double LinearScale::convert(int from, int to, double x) const
{
    // Returning x untouched keeps same-unit values free of rounding, which the exact comparisons
    // depend on.
    if (from == to)
        return x;
    // Divides into base units and multiplies out again: 36 pt to inches is 36 * 0.001 / 0.072 =
    // 0.5.
    return x * factor(to) / factor(from);
}

std::string LinearScale::unitName(int unit) const
{
    return knownUnit(unit) ? unitTable[unit].name : "invalid unit";
}

LinearScaleableDouble::LinearScaleableDouble()
    : magnitude_(0), unit_(LinearScale::instance().defaultUnit()), scale_(&LinearScale::instance()) {}

// A bare number is taken in the default unit, so 500 means half an inch.
LinearScaleableDouble::LinearScaleableDouble(double magnitude)
    : magnitude_(magnitude), unit_(LinearScale::instance().defaultUnit()), scale_(&LinearScale::instance()) {}

LinearScaleableDouble::LinearScaleableDouble(double magnitude, int unit)
    : magnitude_(magnitude), unit_(unit), scale_(&LinearScale::instance()) {}

// The length stays the same and only its expression changes; the conversion must run before unit_
// is overwritten, as it reads the old unit.
void LinearScaleableDouble::changeUnit(int unit)
{
    magnitude_ = scale_->convert(unit_, unit, magnitude_);
    unit_ = unit;
}

// The left side keeps its unit: 1 in += 36 pt gives 1.5 in.
LinearScaleableDouble& LinearScaleableDouble::operator+=(const LinearScaleableDouble& other)
{
    magnitude_ += other.in(unit_);
    return *this;
}

LinearScaleableDouble& LinearScaleableDouble::operator-=(const LinearScaleableDouble& other)
{
    magnitude_ -= other.in(unit_);
    return *this;
}

// The quotient is still a length in the left unit, not a bare ratio: 1 in /= 36 pt gives 2 in.
LinearScaleableDouble& LinearScaleableDouble::operator/=(const LinearScaleableDouble& other)
{
    magnitude_ /= other.in(unit_);
    return *this;
}

LinearScaleableDouble operator+(const LinearScaleableDouble& a, const LinearScaleableDouble& b)
{
    return LinearScaleableDouble(a.magnitude_ + b.in(a.unit_), a.unit_);
}

LinearScaleableDouble operator-(const LinearScaleableDouble& a, const LinearScaleableDouble& b)
{
    return LinearScaleableDouble(a.magnitude_ - b.in(a.unit_), a.unit_);
}

// The result depends on the left unit: 2 in * 36 pt is 1 in, while 144 pt * 36 pt is 5184 pt.
LinearScaleableDouble operator*(const LinearScaleableDouble& a, const LinearScaleableDouble& b)
{
    return LinearScaleableDouble(a.magnitude_ * b.in(a.unit_), a.unit_);
}

LinearScaleableDouble operator/(const LinearScaleableDouble& a, const LinearScaleableDouble& b)
{
    return LinearScaleableDouble(a.magnitude_ / b.in(a.unit_), a.unit_);
}

std::ostream& operator<<(std::ostream& os, const LinearScaleableDouble& v)
{
    return os << v.magnitude() << ' ' << v.unitName();
}
