#pragma once
// The session seen from above at one moment: every player's whole path, where each stood then
// and which way it faced, how far its voice carried, and who heard whom over the radio.

#include "report/label_placer.h"
#include "report/session_story.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;

namespace sim {

class SessionMap {
public:
    // pluginApi: the plugin interface of the module the players ran, named in the title; 0 names none.
    SessionMap(const SessionStory& story, double atMs, int pluginApi = 0);

    QImage draw(QSize size = {1200, 900}) const;
    // "Map at 15.5 s, plugin interface 26": drawn at the top, and the picture's Title.
    QString title() const;

    // Where a world point lands on a picture of this size: north up, the same scale both ways.
    QPointF toPixel(const Point& world, QSize size) const;

    // A player's name on the map: its box (the white rim around the letters included), where its
    // text starts, and the line back to the player's dot when the name stands away from it.
    struct NameLabel {
        int player;
        QString name;
        QRectF box;
        QPointF baseline;
        QLineF leader;  // null for a name beside its dot
    };
    // The name of every player drawn on a picture of this size: beside its dot where there is
    // room, else farther out with a leader, never over another name, a dot, the scale bar or a note.
    std::vector<NameLabel> nameLabels(QSize size) const;
    static QFont nameFont();

    // A radio voice's line: red for a weak signal through to green for a full one.
    static QColor signalColour(double signal);
    static QColor playerColour(int player);

private:
    struct Transmitter {
        int player;
        const TrackPoint* state;
        double reach;
    };

    struct RadioLine {
        QPointF from;
        QPointF to;
        QColor colour;
        QString signal;
        QPointF signalBaseline;
        QRectF signalBox;
    };
    struct ReachNote {
        QString text;
        QPointF baseline;
        QColor colour;
        QRectF box;
    };

    QRectF fittedView() const;
    std::vector<Transmitter> transmitters() const;
    QRectF mapArea(QSize size) const;
    double pixelsPerUnit(QSize size) const;
    std::vector<RadioLine> radioLines(QSize size) const;
    std::vector<ReachNote> reachNotes(QSize size) const;
    double scaleBarUnits(QSize size) const;
    QRectF scaleBarBox(QSize size) const;
    LabelPlacer namePlacer(QSize size) const;

    void drawGrid(QPainter& painter, QSize size) const;
    void drawReaches(QPainter& painter, QSize size) const;
    void drawEarshots(QPainter& painter, QSize size) const;
    void drawPaths(QPainter& painter, QSize size) const;
    void drawRadioLines(QPainter& painter, QSize size) const;
    void drawPlayers(QPainter& painter, QSize size) const;
    void drawNames(QPainter& painter, QSize size) const;
    void drawScaleBar(QPainter& painter, QSize size) const;
    void drawReachNotes(QPainter& painter, QSize size) const;
    void drawTitle(QPainter& painter, QSize size) const;
    void drawLegend(QPainter& painter, QSize size) const;

    const SessionStory& story_;
    double atMs_;
    int pluginApi_;
    QRectF view_;  // the world's x, y span the picture fits, y growing north
};

}  // namespace sim
