#pragma once
// Who heard whom, and how, along the whole session: a row per listener, in it a lane per
// player who spoke, coloured where the listener heard that speaker in 3D, over a radio (by
// signal) or had it muted; the beeps the listener heard and its moves marked above its lanes.

#include "report/session_story.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QStringList>

#include <vector>

class QPainter;

namespace sim {

class SessionTimeline {
public:
    static constexpr int kDefaultWidth = 1400;

    explicit SessionTimeline(const SessionStory& story);

    // A beep or move marked above a listener's lanes, and its words, whole: on the lines of the
    // row's strip of marks it has to itself, after the mark or, where the picture ends, before it.
    struct MarkLabel {
        int player;
        const StoryMark* mark;
        QPointF at;                      // the centre of the mark's shape, at its time
        QStringList lines;               // more than one only for words wider than the picture
        std::vector<QPointF> baselines;  // where each line starts
        QRectF box;                      // the mark and its words
    };

    QImage draw(int width = kDefaultWidth) const;  // as tall as its rows need

    // Where a time of the session lies across a picture of this width.
    double timeToX(double ms, int width = kDefaultWidth) const;
    // The lane of that speaker in that listener's row, across the whole session; null for a
    // player who never spoke, and for the listener itself.
    QRect laneRect(int listener, int speaker, int width = kDefaultWidth) const;
    int height(int width = kDefaultWidth) const;
    std::vector<MarkLabel> markLabels(int width = kDefaultWidth) const;
    static QFont markFont();

    // A band's colour: radio voices paler the weaker their signal.
    static QColor hearingColour(Hearing how, double signal = 1);
    static QColor backgroundColour();

private:
    struct Row {
        int listener;
        int top;                 // of the row's strip of marks
        std::vector<int> lanes;  // speakers, in the players' order
        std::vector<MarkLabel> marks;
        int markLines = 1;  // the strip's height in lines of marks
    };

    double spanMs() const;
    std::vector<int> speakers() const;
    int fittedLaneHeight() const;  // thinner lanes for a crowd
    int fittedLabelWidth() const;  // room for every name in full
    std::vector<Row> layOut(int width) const;
    void placeMarks(Row& row, int width) const;
    int rowHeight(const Row& row) const;
    int heightOf(const std::vector<Row>& rows) const;
    int laneTop(const Row& row, int lane) const;
    QRect laneOf(const Row& row, int speaker, int width) const;  // null: no lane for that speaker
    int timeLeft() const;
    int timeRight(int width) const;
    double tickStep() const;
    // The part of a speaker's lane in that row between two times; null when there is none.
    QRectF stretch(const Row& row, int speaker, double startMs, double endMs, int width) const;

    void drawTitle(QPainter& painter, int width) const;
    void drawLegend(QPainter& painter) const;
    void drawRow(QPainter& painter, const Row& row, int width) const;
    void drawLanes(QPainter& painter, const Row& row, int width) const;
    void drawGridLines(QPainter& painter, const Row& row, int width) const;
    void drawTalks(QPainter& painter, const Row& row, int width) const;
    void drawBands(QPainter& painter, const Row& row, int width) const;
    void drawMarks(QPainter& painter, const Row& row) const;
    void drawAxis(QPainter& painter, int width, int height) const;

    const SessionStory& story_;
    double spanMs_;
    int laneHeight_;
    int labelWidth_;
};

}  // namespace sim
