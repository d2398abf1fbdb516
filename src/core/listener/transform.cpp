#include "listener/transform.h"

#include <cmath>
#include <utility>

namespace {

const double kPi = 3.14159265358979323846;  // M_PI, which standard C++ does not promise

}  // namespace

Transform::Transform() {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m_[r][c] = r == c ? 1.0 : 0.0;
        }
    }
}

Transform Transform::translation(double x, double y, double z) {
    Transform t;
    t.m_[0][3] = x;
    t.m_[1][3] = y;
    t.m_[2][3] = z;
    return t;
}

Transform Transform::rotationZ(double degrees) {
    // Quarter turns are exact, so a listener facing a cardinal direction gets clean axes.
    // The IEEE remainder is exact, as the turn must be to hit the quarters.
    double reduced = std::remainder(degrees, 360.0);
    if (reduced < 0) {
        reduced += 360.0;
    }
    double c;
    double s;
    if (reduced == 0.0) {
        c = 1.0, s = 0.0;
    } else if (reduced == 90.0) {
        c = 0.0, s = 1.0;
    } else if (reduced == 180.0) {
        c = -1.0, s = 0.0;
    } else if (reduced == 270.0) {
        c = 0.0, s = -1.0;
    } else {
        const double radians = reduced * kPi / 180.0;
        c = std::cos(radians);
        s = std::sin(radians);
    }
    Transform t;
    t.m_[0][0] = c;
    t.m_[0][1] = -s;
    t.m_[1][0] = s;
    t.m_[1][1] = c;
    return t;
}

Transform Transform::operator*(const Transform& right) const {
    Transform product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += m_[r][k] * right.m_[k][c];
            }
            product.m_[r][c] = sum;
        }
    }
    return product;
}

Transform Transform::inverted() const {
    // Gauss-Jordan elimination with partial pivoting on [M | I].
    auto a = m_;
    Transform inverse;
    auto& b = inverse.m_;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) {
                pivot = r;
            }
        }
        if (a[pivot][col] == 0.0) {
            return Transform();
        }
        std::swap(a[pivot], a[col]);
        std::swap(b[pivot], b[col]);
        const double scale = a[col][col];
        for (int c = 0; c < 4; ++c) {
            a[col][c] /= scale;
            b[col][c] /= scale;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) {
                continue;
            }
            const double factor = a[r][col];
            for (int c = 0; c < 4; ++c) {
                a[r][c] -= factor * a[col][c];
                b[r][c] -= factor * b[col][c];
            }
        }
    }
    return inverse;
}

Point3 Transform::map(const Point3& p) const {
    const double x = m_[0][0] * p.x + m_[0][1] * p.y + m_[0][2] * p.z + m_[0][3];
    const double y = m_[1][0] * p.x + m_[1][1] * p.y + m_[1][2] * p.z + m_[1][3];
    const double z = m_[2][0] * p.x + m_[2][1] * p.y + m_[2][2] * p.z + m_[2][3];
    const double w = m_[3][0] * p.x + m_[3][1] * p.y + m_[3][2] * p.z + m_[3][3];
    // Adding +0 turns the -0 that cancelling terms leave into 0, so a point straight ahead
    // is handed on as (0, y, 0) and not as (-0, y, 0).
    if (w == 1.0 || w == 0.0) {
        return {x + 0.0, y + 0.0, z + 0.0};
    }
    return {x / w + 0.0, y / w + 0.0, z / w + 0.0};
}
