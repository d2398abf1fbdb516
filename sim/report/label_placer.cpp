#include "report/label_placer.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double kRingStep = 14;
constexpr double kAngleStep = 24;  // pixels along a ring between two places tried
constexpr int kLeastAngles = 16;
constexpr int kPushSteps = 6;
// Where no ring has a free place, the least covered place is taken.
constexpr int kMostRings = 60;
// A ring farther out costs more than any turn within a ring; covering an avoided line or area
// costs more than two rings.
constexpr double kRingCost = 10;
constexpr double kTurnCost = 8;  // for the side opposite the preferred one
constexpr double kAvoidedCost = 25;

QPointF nearestPoint(const QRectF& box, QPointF point) {
    return {std::clamp(point.x(), box.left(), box.right()), std::clamp(point.y(), box.top(), box.bottom())};
}

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

bool crosses(const QRectF& box, const QLineF& line) {
    if (box.contains(line.p1()) || box.contains(line.p2())) {
        return true;
    }
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    return std::any_of(std::begin(edges), std::end(edges), [&line](const QLineF& edge) {
        return line.intersects(edge, nullptr) == QLineF::BoundedIntersection;
    });
}

double distanceToSegment(QPointF point, const QLineF& line) {
    const QPointF along = line.p2() - line.p1();
    const double length2 = QPointF::dotProduct(along, along);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(point - line.p1(), along) / length2, 0.0, 1.0) : 0;
    return distance(point, line.p1() + along * t);
}

// Smallest turn between two angles, 0 to pi.
double turnBetween(double a, double b) {
    const double turn = std::fmod(std::abs(a - b), 2 * M_PI);
    return std::min(turn, 2 * M_PI - turn);
}

}  // namespace

LabelPlacer::LabelPlacer(const QRectF& bounds) : bounds_(bounds) {}

void LabelPlacer::keepClear(const QRectF& area) {
    clearAreas_.push_back(area);
}

void LabelPlacer::keepClear(QPointF centre, double radius) {
    clearCircles_.push_back({centre, radius});
}

void LabelPlacer::avoid(const QRectF& area) {
    avoidedAreas_.push_back(area);
}

void LabelPlacer::avoid(const QLineF& line) {
    avoidedLines_.push_back(line);
}

LabelPlacer::Placement LabelPlacer::place(const Label& label) {
    // Beyond this no box can lie within the bounds any more.
    const double reach = std::hypot(bounds_.width(), bounds_.height()) + ringRadius(label, 0);
    Candidate best = bestOnRing(label, 0);
    for (int ring = 1; ring <= kMostRings && ringRadius(label, ring) <= reach; ++ring) {
        // Every place on this ring and beyond costs at least this much.
        if (best.blocked == 0 && best.cost <= ring * kRingCost) {
            break;
        }
        const Candidate tried = bestOnRing(label, ring);
        if (better(tried, best)) {
            best = tried;
        }
    }
    clearAreas_.push_back(best.placement.box.adjusted(-kLabelGap, -kLabelGap, kLabelGap, kLabelGap));
    if (best.placement.hasLeader()) {
        avoidedLines_.push_back(best.placement.leader);
    }
    return best.placement;
}

double LabelPlacer::ringRadius(const Label& label, int ring) {
    return label.radius + kBeside + ring * kRingStep;
}

bool LabelPlacer::better(const Candidate& a, const Candidate& b) {
    return a.blocked < b.blocked || (a.blocked == b.blocked && a.cost < b.cost);
}

// The places of a ring, as many as keep them a few pixels apart along it: the preferred side
// first, then turning away from it by turns, left and right.
LabelPlacer::Candidate LabelPlacer::bestOnRing(const Label& label, int ring) const {
    const bool anySide = label.preferred.isNull();
    const double preferredAngle = anySide ? M_PI / 2 : std::atan2(label.preferred.y(), label.preferred.x());
    const int count =
        std::max(kLeastAngles, static_cast<int>(std::ceil(2 * M_PI * ringRadius(label, ring) / kAngleStep)));
    Candidate best;
    for (int step = 0; step < count; ++step) {
        const int side = (step + 1) / 2 * (step % 2 == 1 ? 1 : -1);
        const double angle = preferredAngle + side * 2 * M_PI / count;
        const Candidate tried = candidate(label, ring, angle, anySide ? angle : preferredAngle);
        if (step == 0 || better(tried, best)) {
            best = tried;
        }
    }
    return best;
}

LabelPlacer::Candidate LabelPlacer::candidate(const Label& label, int ring, double angle, double preferredAngle) const {
    const QPointF direction(std::cos(angle), std::sin(angle));
    Candidate made;
    made.placement.box = boxAt(label, direction, ringRadius(label, ring));
    if (ring > 0) {
        const QPointF end = nearestPoint(made.placement.box, label.anchor);
        const double length = distance(end, label.anchor);
        const QPointF outward = length > 0 ? (end - label.anchor) / length : direction;
        made.placement.leader = QLineF(label.anchor + outward * label.radius, end);
    }
    made.blocked = blockedBy(made.placement.box);
    made.cost = ring * kRingCost + kTurnCost * turnBetween(angle, preferredAngle) / M_PI +
                kAvoidedCost * avoidedBy(made.placement.box, made.placement.leader);
    return made;
}

// The box on that side of the anchor, its nearest point that far from the anchor.
QRectF LabelPlacer::boxAt(const Label& label, QPointF direction, double distanceOut) const {
    const QPointF towards = label.anchor + direction * distanceOut;
    const QSizeF size = label.size;
    QRectF box(QPointF(), size);
    box.moveCenter(towards + QPointF(direction.x() * size.width() / 2, direction.y() * size.height() / 2));
    for (int step = 0; step < kPushSteps; ++step) {
        const double missing = distanceOut - distance(nearestPoint(box, label.anchor), label.anchor);
        if (missing <= 0.01) {
            break;
        }
        box.translate(direction * missing);
    }
    return box;
}

int LabelPlacer::blockedBy(const QRectF& box) const {
    int blocked = bounds_.contains(box) ? 0 : 1;
    for (const QRectF& area : clearAreas_) {
        blocked += area.intersects(box) ? 1 : 0;
    }
    for (const Circle& circle : clearCircles_) {
        blocked += distance(nearestPoint(box, circle.centre), circle.centre) < circle.radius ? 1 : 0;
    }
    return blocked;
}

int LabelPlacer::avoidedBy(const QRectF& box, const QLineF& leader) const {
    int avoided = 0;
    for (const QRectF& area : avoidedAreas_) {
        avoided += area.intersects(box) ? 1 : 0;
    }
    for (const QLineF& line : avoidedLines_) {
        avoided += crosses(box, line) ? 1 : 0;
    }
    if (leader.isNull()) {
        return avoided;
    }
    // A leader drawn across another label or point would seem to lead there.
    for (const QRectF& area : clearAreas_) {
        avoided += crosses(area, leader) ? 1 : 0;
    }
    for (const Circle& circle : clearCircles_) {
        const bool own = distance(circle.centre, leader.p1()) <= circle.radius;
        avoided += !own && distanceToSegment(circle.centre, leader) < circle.radius ? 1 : 0;
    }
    return avoided;
}

}  // namespace sim
