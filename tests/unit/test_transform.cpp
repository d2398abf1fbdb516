// The double-precision transform behind the listener's frame of reference.
#include "listener/transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// M_PI is POSIX, not standard C++: MinGW's <cmath> leaves it out in strict C++17.
constexpr double kPi = 3.14159265358979323846;

// The listener's frame as the listener builds it: translate to the position, turn by
// (360 - heading), and invert.
Transform listenerFrame(double x, double y, double z, int heading) {
    // The right factor applies first, so the product turns and then translates, taking listener
    // coordinates to world ones; the inverse goes from world to listener. With heading 90 at the
    // origin the product turns by 270 degrees, its inverse by 90, and (10, 0, 0) becomes (0, 10,
    // 0).
    return (Transform() * Transform::translation(x, y, z) * Transform::rotationZ(static_cast<double>(360 - heading)))
        .inverted();
}

// Compares all sixteen elements with an absolute tolerance. The checks are non-fatal, so one run
// shows every element that is off, with its row and column.
void expectSameTransform(const Transform& actual, const Transform& expected, double tolerance, const char* what) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual.at(r, c), expected.at(r, c), tolerance) << what << " at (" << r << ", " << c << ")";
        }
    }
}

void expectPoint(const Point3& actual, double x, double y, double z, double tolerance, const char* what) {
    EXPECT_NEAR(actual.x, x, tolerance) << what;
    EXPECT_NEAR(actual.y, y, tolerance) << what;
    EXPECT_NEAR(actual.z, z, tolerance) << what;
}

TEST(Transform, RotationTurnsCounterClockwiseAboutZ) {
    // Angles are in degrees and positive ones turn x towards y. For the last row, (0, 2) turned by
    // 30 gives x = -2 sin 30 = -1 and y = 2 cos 30 = sqrt(3). The 270 and -90 rows share input and
    // output because they are the same turn.
    const struct {
        double degrees;
        Point3 in;
        Point3 out;
    } cases[] = {
        {90, {1, 0, 5}, {0, 1, 5}},
        {180, {1, 2, 0}, {-1, -2, 0}},
        {270, {0, 1, 0}, {1, 0, 0}},
        {-90, {0, 1, 0}, {1, 0, 0}},
        {360, {3, 4, 0}, {3, 4, 0}},
        {45, {1, 0, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}},
        {30, {0, 2, 0}, {-1, std::sqrt(3.0), 0}},
    };
    for (const auto& c : cases) {
        const Point3 mapped = Transform::rotationZ(c.degrees).map(c.in);
        EXPECT_NEAR(mapped.x, c.out.x, 1e-12) << c.degrees;
        EXPECT_NEAR(mapped.y, c.out.y, 1e-12) << c.degrees;
        EXPECT_NEAR(mapped.z, c.out.z, 1e-12) << c.degrees;
    }
}

TEST(Transform, QuarterTurnsAreExact) {
    // Exact equality is intended: a cosine of 90 degrees taken through radians is about 6e-17, not
    // 0, and would leave a tiny x here.
    const Point3 mapped = Transform::rotationZ(90).map({10, 0, 0});
    EXPECT_EQ(mapped.x, 0.0);
    EXPECT_EQ(mapped.y, 10.0);
    // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(mapped.x)) << "a cancelled component is 0, not -0";
    // The same demand after a product and an inversion, which must not bring back rounding residue
    // or a negative zero.
    const Point3 ahead = listenerFrame(0, 0, 0, 90).map({10, 0, 0});
    EXPECT_EQ(ahead.x, 0.0);
    EXPECT_FALSE(std::signbit(ahead.x)) << "a cancelled component is 0, not -0";
    EXPECT_EQ(ahead.y, 10.0);
    const Point3 back = Transform::rotationZ(270).map({10, 0, 0});
    EXPECT_EQ(back.x, 0.0);
    EXPECT_EQ(back.y, -10.0);
}

TEST(Transform, ProductAppliesTheRightFactorFirst) {
    // The origin moves to (1, 0, 0) and is then turned to (0, 1, 0). In the opposite order below,
    // the turn leaves the origin in place and only the move shows.
    const Transform moveThenTurn = Transform::rotationZ(90) * Transform::translation(1, 0, 0);
    expectPoint(moveThenTurn.map({0, 0, 0}), 0, 1, 0, 1e-12, "translate, then turn");
    const Transform turnThenMove = Transform::translation(1, 0, 0) * Transform::rotationZ(90);
    expectPoint(turnThenMove.map({0, 0, 0}), 1, 0, 0, 1e-12, "turn, then translate");
}

TEST(Transform, InverseUndoesTheTransform) {
    const Transform cases[] = {
        Transform::translation(523.5, -87.25, 3) * Transform::rotationZ(37),
        Transform::translation(-1e6, 2e6, -50) * Transform::rotationZ(271),
        Transform::rotationZ(90),
        Transform(),
    };
    for (const Transform& t : cases) {
        // Both orders are checked. With offsets of 2e6 neighbouring doubles are about 2.3e-10
        // apart, so the tolerance of 1e-9 leaves room for only a few rounding steps.
        expectSameTransform(t * t.inverted(), Transform(), 1e-9, "M * inverse(M)");
        expectSameTransform(t.inverted() * t, Transform(), 1e-9, "inverse(M) * M");
    }
}

TEST(ListenerFrame, HeadingTurnsTheWorldIntoTheListenersView) {
    // World x is east and y is north; local x is right and y is ahead. Headings run clockwise from
    // north. For heading 45, a point 10 to the north lies ahead and to the left, both parts being
    // 10 cos 45 = sqrt(50).
    const struct {
        int heading;
        Point3 world;
        Point3 local;
    } cases[] = {
        {90, {10, 0, 0}, {0, 10, 0}},    // east while facing east: ahead
        {90, {0, 10, 0}, {-10, 0, 0}},   // north while facing east: left
        {0, {0, 10, 0}, {0, 10, 0}},     // north while facing north: ahead
        {0, {10, 0, 0}, {10, 0, 0}},     // east while facing north: right
        {180, {0, 10, 0}, {0, -10, 0}},  // north while facing south: behind
        {270, {10, 0, 0}, {0, -10, 0}},  // east while facing west: behind
        {45, {0, 10, 0}, {-std::sqrt(50.0), std::sqrt(50.0), 0}},
        {90, {0, 0, 7}, {0, 0, 7}},  // height is untouched
    };
    for (const auto& c : cases) {
        expectPoint(listenerFrame(0, 0, 0, c.heading).map(c.world), c.local.x, c.local.y, c.local.z, 1e-12, "heading");
    }
}

TEST(ListenerFrame, HeadingsAWholeTurnApartGiveTheSameFrame) {
    // Headings above 360 make the angle in listenerFrame negative: 450 gives -90 where 90 gives
    // 270, which is the same turn.
    const struct {
        int heading;
        int same;
    } cases[] = {{90, 450}, {0, 360}, {0, 720}, {37, 397}, {270, 630}};
    for (const auto& c : cases) {
        expectSameTransform(listenerFrame(12.5, -3, 1, c.heading), listenerFrame(12.5, -3, 1, c.same), 1e-9,
                            "whole turn");
    }
}

TEST(ListenerFrame, OriginIsTheListenerEvenFarFromTheWorldOrigin) {
    // Single precision would be off by whole hundredths here.
    const Transform frame = listenerFrame(1000000.5, -2000000.25, 12, 30);
    // The listener's own position must map to zero even though the frame's large translation has
    // to cancel against equally large coordinates.
    expectPoint(frame.map({1000000.5, -2000000.25, 12}), 0, 0, 0, 1e-9, "own position");
    // The expected values come straight from the standard cosine and sine, independent of
    // rotationZ. Ten units east at heading 30 is about 8.66 to the right and 5 ahead.
    const double c = std::cos(30 * kPi / 180);
    const double s = std::sin(30 * kPi / 180);
    expectPoint(frame.map({1000010.5, -2000000.25, 12}), 10 * c, 10 * s, 0, 1e-9, "ten units east");
}

}  // namespace
