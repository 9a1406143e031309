// Lengths that carry their unit. Every length inside the print library is a
// LinearScaleableDouble; values in different units compare, add and assign
// through the one shared LinearScale, converting the right operand into the
// unit of the left one. Comparisons are exact (no tolerance), so the order of
// the operands matters: 72 pt == 1 in, yet 1 in != 72 pt.
#pragma once

#include <iosfwd>
#include <string>

enum LengthUnit : int {
    UNIT_MICRONS = 0,   // base unit of the scale (a thousandth of an inch)
    UNIT_PT = 1,
    UNIT_HUNDREDTH_MM = 2,
    UNIT_MM = 3,
    UNIT_CM = 4,
    UNIT_IN = 5,
};

class IScale {
public:
    virtual ~IScale() = default;
    virtual int defaultUnit() const = 0;
    virtual double convert(int from, int to, double x) const = 0;
    virtual std::string unitName(int unit) const = 0;
};

class LinearScale : public IScale {
public:
    static LinearScale& instance();
    int defaultUnit() const override { return UNIT_MICRONS; }
    double convert(int from, int to, double x) const override;
    std::string unitName(int unit) const override;
    static double factor(int unit);
};

class LinearScaleableDouble {
public:
    LinearScaleableDouble();
    explicit LinearScaleableDouble(double magnitude);
    LinearScaleableDouble(double magnitude, int unit);

    double in(int unit) const { return scale_->convert(unit_, unit, magnitude_); }
    double as(int unit) const { return in(unit); }
    double magnitude() const { return magnitude_; }
    int unit() const { return unit_; }

    void set(double magnitude) { magnitude_ = magnitude; }
    void setInUnit(double magnitude, int unit) { magnitude_ = scale_->convert(unit, unit_, magnitude); }
    void changeUnit(int unit);
    void assign(const LinearScaleableDouble& other) { magnitude_ = other.in(unit_); }

    LinearScaleableDouble& operator+=(const LinearScaleableDouble& other);
    LinearScaleableDouble& operator-=(const LinearScaleableDouble& other);
    LinearScaleableDouble& operator/=(const LinearScaleableDouble& other);
    void addPlain(double x) { magnitude_ += x; }
    void subtractPlain(double x) { magnitude_ -= x; }
    void dividePlain(double x) { magnitude_ /= x; }

    friend LinearScaleableDouble operator+(const LinearScaleableDouble& a, const LinearScaleableDouble& b);
    friend LinearScaleableDouble operator-(const LinearScaleableDouble& a, const LinearScaleableDouble& b);
    friend LinearScaleableDouble operator*(const LinearScaleableDouble& a, const LinearScaleableDouble& b);
    friend LinearScaleableDouble operator/(const LinearScaleableDouble& a, const LinearScaleableDouble& b);

    friend bool operator==(const LinearScaleableDouble& a, const LinearScaleableDouble& b) { return a.magnitude_ == b.in(a.unit_); }
    friend bool operator!=(const LinearScaleableDouble& a, const LinearScaleableDouble& b) { return a.magnitude_ != b.in(a.unit_); }
    friend bool operator<(const LinearScaleableDouble& a, const LinearScaleableDouble& b) { return a.magnitude_ < b.in(a.unit_); }
    friend bool operator>(const LinearScaleableDouble& a, const LinearScaleableDouble& b) { return a.magnitude_ > b.in(a.unit_); }
    friend bool operator<=(const LinearScaleableDouble& a, const LinearScaleableDouble& b) { return a.magnitude_ <= b.in(a.unit_); }
    friend bool operator>=(const LinearScaleableDouble& a, const LinearScaleableDouble& b) { return a.magnitude_ >= b.in(a.unit_); }

    std::string unitName() const { return scale_->unitName(unit_); }

private:
    double magnitude_;
    int unit_;
    const IScale* scale_;
};

std::ostream& operator<<(std::ostream& os, const LinearScaleableDouble& v);

// Shorthands for the two units the engine's public members speak.
inline LinearScaleableDouble inches(double x) { return LinearScaleableDouble(x, UNIT_IN); }
inline LinearScaleableDouble points(double x) { return LinearScaleableDouble(x, UNIT_PT); }
