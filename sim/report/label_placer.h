#pragma once
// Puts text labels beside the points they name so that no two overlap and none covers a point
// or an area kept clear. Each label in turn takes the best place still free: close around its
// point first, on its preferred side if it can, then on rings farther out, joined to its point
// by a leader line.

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

namespace sim {

class LabelPlacer {
public:
    struct Label {
        QPointF anchor;     // the point it names
        double radius = 0;  // of the mark drawn at the anchor; a leader starts at its rim
        QSizeF size;        // of the label's box
        QPointF preferred;  // the side to try first, as a direction from the anchor; (0, 0): any, below first
    };

    struct Placement {
        QRectF box;
        QLineF leader;  // from the anchor's rim to the box's nearest point; null beside the anchor

        bool hasLeader() const { return !leader.isNull(); }
    };

    // A box beside its anchor keeps this much room between the anchor's rim and itself.
    static constexpr double kBeside = 10;
    // Between two labels' boxes.
    static constexpr double kLabelGap = 3;

    explicit LabelPlacer(const QRectF& bounds);

    // Never covered by a label.
    void keepClear(const QRectF& area);
    void keepClear(QPointF centre, double radius);
    // Covered only when every place free of it is much farther out.
    void avoid(const QRectF& area);
    void avoid(const QLineF& line);

    // The label's place, kept clear of the labels placed after it.
    Placement place(const Label& label);

private:
    struct Circle {
        QPointF centre;
        double radius;
    };
    struct Candidate {
        Placement placement;
        int blocked = 0;  // labels, points and areas kept clear it covers, or leaving the bounds
        double cost = 0;
    };

    static double ringRadius(const Label& label, int ring);
    static bool better(const Candidate& a, const Candidate& b);
    Candidate bestOnRing(const Label& label, int ring) const;
    Candidate candidate(const Label& label, int ring, double angle, double preferredAngle) const;
    QRectF boxAt(const Label& label, QPointF direction, double distance) const;
    int blockedBy(const QRectF& box) const;
    int avoidedBy(const QRectF& box, const QLineF& leader) const;

    QRectF bounds_;
    std::vector<QRectF> clearAreas_;
    std::vector<Circle> clearCircles_;
    std::vector<QRectF> avoidedAreas_;
    std::vector<QLineF> avoidedLines_;
};

}  // namespace sim
