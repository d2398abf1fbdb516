#pragma once
// A 4x4 affine transform in double precision (a single-precision matrix would move voices by
// whole units far from the world's origin).

#include <array>
#include <cfloat>

struct Point3 {
    double x;
    double y;
    double z;
};

// Rounds to single precision; what lies beyond its range stays at its largest finite value,
// so that two points at opposite ends of the world are far apart, not infinitely.
inline float roundToFloat(double value) {
    if (value > FLT_MAX) {
        return FLT_MAX;
    }
    if (value < -FLT_MAX) {
        return -FLT_MAX;
    }
    return static_cast<float>(value);
}

class Transform {
public:
    Transform();  // identity

    static Transform translation(double x, double y, double z);
    // Turn about the z axis: (x, y) -> (x cos a - y sin a, x sin a + y cos a).
    static Transform rotationZ(double degrees);

    Transform operator*(const Transform& right) const;
    // The inverse; the identity when the transform cannot be inverted.
    Transform inverted() const;
    Point3 map(const Point3& point) const;

    double at(int row, int column) const { return m_[row][column]; }

private:
    std::array<std::array<double, 4>, 4> m_;
};
