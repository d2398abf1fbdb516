/*
 * Lays out and paints a finished session as a picture: a row per listener, with a strip of marks
 * above a lane for each other player who spoke or was heard. The constructor fixes the time span,
 * the lane height and the width of the names' column. layOut() then places rows and marks for a
 * given picture width, and the painting of rows, height(), laneRect() and markLabels() take their
 * positions from it, so what is measured agrees with what is painted. timeToX() is the one mapping
 * from session time to pixels.
 */
#include "report/session_timeline.h"

#include "common/number_text.h"
#include "report/picture_style.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <set>

namespace sim {

namespace {

const int kMargin = 16;
const int kLabelWidth = 184;
const int kTitleHeight = 40;
const int kLegendLine = 24;
const int kRowsTop = kTitleHeight + 2 * kLegendLine + 16;
const int kMarkLine = 22;  // a line of the strip of marks above a row's lanes
const int kMarkText = 11;
// The shapes reach 5 pixels from their centre, so 6 leaves one to spare. kMarkToText has to stay
// larger than this, or the words touch the shape.
const double kMarkReach = 6;   // of a mark's shape either side of its time
const double kMarkToText = 9;  // from a mark's time to its words
const double kMarkGap = 8;     // between two marks' words on one line
const int kLaneGap = 3;
const int kRowGap = 14;
const int kAxisHeight = 48;
const int kLaneHeight = 18;
const int kLeastLaneHeight = 4;
// Beyond this the lanes grow thinner rather than the picture taller: a crowd of thirty-two
// would otherwise make a picture tens of thousands of pixels high.
const int kLanesHeightBudget = 9000;
const double kEmptySpanMs = 1000;

const QColor kQuiet(110, 110, 120);
const QColor kTalking(176, 182, 192);
const QColor kBeep(192, 57, 43);
const QColor kMove(44, 62, 80);

// Whole 8-bit channels, as the picture stores them.
QColor towardsWhite(QColor colour, double strength) {
    // Strength 1 keeps the channel and 0 gives white: 110 at 0.25 becomes 255 - 145 * 0.25 =
    // 218.75, rounded to 219.
    auto channel = [strength](int value) { return static_cast<int>(std::lround(255 + (value - 255) * strength)); };
    return QColor(channel(colour.red()), channel(colour.green()), channel(colour.blue()));
}

// A beep is a triangle pointing down, a move a diamond. The painter is left without a pen, so a
// caller must set one before it draws text.
void drawMarkShape(QPainter& painter, StoryMark::Kind kind, QPointF centre) {
    painter.setPen(Qt::NoPen);
    if (kind == StoryMark::Kind::Beep) {
        painter.setBrush(kBeep);
        painter.drawPolygon(QPolygonF({centre + QPointF(-5, -5), centre + QPointF(5, -5), centre + QPointF(0, 5)}));
    } else {
        painter.setBrush(kMove);
        painter.drawPolygon(QPolygonF(
            {centre + QPointF(0, -5), centre + QPointF(5, 0), centre + QPointF(0, 5), centre + QPointF(-5, 0)}));
    }
}

// The words in lines no wider than the room, broken between words, and within a word only
// where the word alone is wider.
QStringList wrapped(const QString& text, const QFontMetricsF& metrics, double room) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + ' ' + word;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= room) {
            line = longer;
        } else {
            lines << line;
            line = word;
        }
        // Each cut takes at least one character, so the loop ends even where the room is narrower
        // than a letter. The rest of the word stays in line, and the next word may still join it.
        while (line.size() > 1 && metrics.horizontalAdvance(line) > room) {
            int fits = line.size() - 1;
            while (fits > 1 && metrics.horizontalAdvance(line.left(fits)) > room) {
                --fits;
            }
            lines << line.left(fits);
            line = line.mid(fits);
        }
    }
    // Empty text still yields one empty line, so a mark without words keeps its place in the
    // strip.
    if (!line.isEmpty() || lines.isEmpty()) {
        lines << line;
    }
    return lines;
}

double widest(const QStringList& lines, const QFontMetricsF& metrics) {
    double widest = 0;
    for (const QString& line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

// A mark's words on the side of it with room for them, wrapped only where neither side has,
// and the stretch the mark and its words take.
struct MarkWords {
    QStringList lines;
    bool before;
    double left;
    double right;
};

// Words go after the mark unless they do not fit there and the other side is roomier. With x =
// 900, ends at 194 and 984 and words 120 wide, there are 75 pixels after and 697 before: they go
// before, and the stretch runs from 900 - 9 - 120 = 771 to 906, the shape's reach included.
MarkWords markWords(const QString& text, double x, double leftEnd, double rightEnd, const QFontMetricsF& metrics) {
    const double after = rightEnd - (x + kMarkToText);
    const double before = (x - kMarkToText) - leftEnd;
    MarkWords words;
    words.before = metrics.horizontalAdvance(text) > after && before > after;
    words.lines = wrapped(text, metrics, std::max(words.before ? before : after, 1.0));
    const double textWidth = widest(words.lines, metrics);
    words.left = words.before ? x - kMarkToText - textWidth : x - kMarkReach;
    words.right = words.before ? x + kMarkReach : x + kMarkToText + textWidth;
    return words;
}

// The lowest line from which a block of lines is free across a stretch, each line's taken
// stretches in taken[line].
int freeLine(const std::vector<std::vector<std::pair<double, double>>>& taken, double left, double right, int lines) {
    // Lines beyond those in use count as free, so the search below ends. Against a stretch from
    // 100 to 200, a block starting at 205 collides, since 205 - 8 < 200, while one starting at 208
    // fits.
    const auto lineFree = [&](int line) {
        if (line >= static_cast<int>(taken.size())) {
            return true;
        }
        return std::none_of(taken[line].begin(), taken[line].end(), [&](const std::pair<double, double>& stretch) {
            return stretch.first < right + kMarkGap && left - kMarkGap < stretch.second;
        });
    };
    for (int first = 0;; ++first) {
        bool free = true;
        for (int line = first; line < first + lines && free; ++line) {
            free = lineFree(line);
        }
        if (free) {
            return first;
        }
    }
}

}  // namespace

// The members build on each other: the span and both fitted sizes read story_, and
// fittedLabelWidth() reads laneHeight_. C++ initialises members in the order the class declares
// them, whatever this list says, so that order has to match. Text is measured here, so the
// QGuiApplication must exist already.
SessionTimeline::SessionTimeline(const SessionStory& story)
    : story_(story), spanMs_(spanMs()), laneHeight_(fittedLaneHeight()), labelWidth_(fittedLabelWidth()) {}

QFont SessionTimeline::markFont() {
    return labelFont(kMarkText);
}

QColor SessionTimeline::hearingColour(Hearing how, double signal) {
    // A signal of 0 keeps a quarter of the colour, so the band still shows on its lane; 0.5 gives
    // 0.625. A signal that is not finite counts as 0, as std::clamp would pass a NaN on to the
    // rounding.
    const double strength = 0.25 + 0.75 * std::clamp(std::isfinite(signal) ? signal : 0.0, 0.0, 1.0);
    switch (how) {
        case Hearing::Heard3d:
            return QColor(47, 111, 208);
        case Hearing::Muted:
            return QColor(125, 125, 125);
        case Hearing::ShortRadio:
            return towardsWhite(QColor(214, 110, 0), strength);
        case Hearing::LongRadio:
            return towardsWhite(QColor(118, 52, 190), strength);
        case Hearing::Radio:
            return towardsWhite(QColor(22, 150, 136), strength);
    }
    return kInk;
}

QColor SessionTimeline::backgroundColour() {
    return QColor(243, 244, 247);
}

// The session's own length, stretched to anything the story tells of later.
double SessionTimeline::spanMs() const {
    double span = story_.durationMs;
    for (const HearingBand& band : story_.bands) {
        span = std::max(span, band.endMs);
    }
    for (const Talk& talk : story_.talks) {
        span = std::max(span, talk.endMs);
    }
    for (const StoryMark& mark : story_.marks) {
        span = std::max(span, mark.atMs);
    }
    // Must be positive and finite: timeToX() divides by it and the tick loops step by a size made
    // from it. An empty story gets 1000 ms.
    return span > 0 && std::isfinite(span) ? span : kEmptySpanMs;
}

// Players who spoke at some time, or were heard; the others would only add empty lanes.
std::vector<int> SessionTimeline::speakers() const {
    const int count = static_cast<int>(story_.players.size());
    // The set drops duplicates and sorts by player index, so lanes keep the same order from row to
    // row. Indexes outside the players, such as the default -1, are left out, which lets
    // drawLanes() look names up unchecked.
    std::set<int> found;
    for (const HearingBand& band : story_.bands) {
        if (band.speaker >= 0 && band.speaker < count) {
            found.insert(band.speaker);
        }
    }
    for (const Talk& talk : story_.talks) {
        if (talk.speaker >= 0 && talk.speaker < count) {
            found.insert(talk.speaker);
        }
    }
    return {found.begin(), found.end()};
}

// Shares the height budget over the lanes of the whole picture. Thirty-two players who all spoke
// make 32 * 31 = 992 lanes: 9000 / 992 is 9, and less the gap of 3 that leaves 6 pixels. Up to 428
// lanes keep the full 18; from 1126 on the floor of 4 holds, and a still larger crowd outgrows the
// budget.
int SessionTimeline::fittedLaneHeight() const {
    const std::vector<int> spoke = speakers();
    int lanes = 0;
    for (int listener = 0; listener < static_cast<int>(story_.players.size()); ++listener) {
        lanes += static_cast<int>(
            std::count_if(spoke.begin(), spoke.end(), [listener](int speaker) { return speaker != listener; }));
    }
    return lanes > 0 ? std::clamp(kLanesHeightBudget / lanes - kLaneGap, kLeastLaneHeight, kLaneHeight) : kLaneHeight;
}

// The names' column as wide as the longest of them needs, listener or speaker.
int SessionTimeline::fittedLabelWidth() const {
    // The fonts and the added 8 and 20 mirror drawRow() and drawLanes(), which draw names in
    // labelWidth_ - 8 and labelWidth_ - 20 pixels. Change them together, or long names no longer
    // fit.
    const QFontMetricsF listenerMetrics(labelFont(13, true));
    const QFontMetricsF speakerMetrics(labelFont(std::clamp(laneHeight_ - 1, 8, 12)));
    double width = kLabelWidth;
    for (const PlayerTrack& player : story_.players) {
        width = std::max({width, listenerMetrics.horizontalAdvance(player.name + " hears") + 8,
                          speakerMetrics.horizontalAdvance(player.name) + 20});
    }
    return static_cast<int>(std::ceil(width));
}

std::vector<SessionTimeline::Row> SessionTimeline::layOut(int width) const {
    const std::vector<int> spoke = speakers();
    std::vector<Row> rows;
    int top = kRowsTop;
    for (int listener = 0; listener < static_cast<int>(story_.players.size()); ++listener) {
        Row row{listener, top, {}, {}, 1};
        std::copy_if(spoke.begin(), spoke.end(), std::back_inserter(row.lanes),
                     [listener](int speaker) { return speaker != listener; });
        // Needs the row's top, as the labels hold picture coordinates, and must come before
        // rowHeight(), which counts the mark lines found here.
        placeMarks(row, width);
        top += rowHeight(row);
        // A row is kept even for a player without lanes or marks, so a row's index is the
        // player's; laneRect() relies on it.
        rows.push_back(row);
    }
    return rows;
}

// Marks in time order, each with its words after it, or before it where the picture ends
// first; a mark whose words would run into another's takes the next free line of the strip.
void SessionTimeline::placeMarks(Row& row, int width) const {
    // These point into story_.marks and the labels carry them on into the drawing, so that vector
    // must not change while a layout is in use.
    std::vector<const StoryMark*> marks;
    for (const StoryMark& mark : story_.marks) {
        if (mark.player == row.listener) {
            marks.push_back(&mark);
        }
    }
    std::stable_sort(marks.begin(), marks.end(),
                     [](const StoryMark* a, const StoryMark* b) { return a->atMs < b->atMs; });
    const QFontMetricsF metrics(markFont());
    std::vector<std::vector<std::pair<double, double>>> taken;
    for (const StoryMark* mark : marks) {
        const double x = timeToX(mark->atMs, width);
        const MarkWords words = markWords(mark->text, x, timeLeft() - kMarkReach, width - kMargin, metrics);
        const int first = freeLine(taken, words.left, words.right, static_cast<int>(words.lines.size()));
        MarkLabel label{row.listener, mark, QPointF(x, row.top + first * kMarkLine + kMarkLine / 2.0),
                        words.lines,  {},   {}};
        taken.resize(std::max<size_t>(taken.size(), first + words.lines.size()));
        for (int line = 0; line < words.lines.size(); ++line) {
            // The block's full stretch is reserved on each of its lines, even where a line's own
            // words are shorter. Words before the mark are right-aligned against it, line by line.
            taken[first + line].push_back({words.left, words.right});
            const double textLeft =
                words.before ? x - kMarkToText - metrics.horizontalAdvance(words.lines[line]) : x + kMarkToText;
            label.baselines.push_back({textLeft, row.top + (first + line) * kMarkLine + kMarkLine / 2.0 + 4});
        }
        label.box =
            QRectF(words.left, row.top + first * kMarkLine, words.right - words.left, words.lines.size() * kMarkLine);
        row.marks.push_back(label);
    }
    // At least one line, since the listener's name is written in the strip even without marks.
    row.markLines = std::max(1, static_cast<int>(taken.size()));
}

int SessionTimeline::rowHeight(const Row& row) const {
    return row.markLines * kMarkLine + static_cast<int>(row.lanes.size()) * (laneHeight_ + kLaneGap) + kRowGap;
}

int SessionTimeline::laneTop(const Row& row, int lane) const {
    return row.top + row.markLines * kMarkLine + lane * (laneHeight_ + kLaneGap);
}

int SessionTimeline::height(int width) const {
    return heightOf(layOut(width));
}

int SessionTimeline::heightOf(const std::vector<Row>& rows) const {
    const int rowsBottom = rows.empty() ? kRowsTop : rows.back().top + rowHeight(rows.back());
    return rowsBottom + kAxisHeight;
}

std::vector<SessionTimeline::MarkLabel> SessionTimeline::markLabels(int width) const {
    std::vector<MarkLabel> labels;
    for (const Row& row : layOut(width)) {
        labels.insert(labels.end(), row.marks.begin(), row.marks.end());
    }
    return labels;
}

int SessionTimeline::timeLeft() const {
    return kMargin + labelWidth_;
}

int SessionTimeline::timeRight(int width) const {
    // Time gets at least 100 pixels, so that timeToX() cannot run backwards; in a very narrow
    // picture the area reaches past the edge.
    return std::max(timeLeft() + 100, width - kMargin - 8);
}

double SessionTimeline::timeToX(double ms, int width) const {
    // Width 1000 with the least names' column of 184 gives a time area from 200 to 976, so the
    // middle of the session lies at 588. Times outside the span are not clamped here.
    return timeLeft() + ms / spanMs_ * (timeRight(width) - timeLeft());
}

QRect SessionTimeline::laneRect(int listener, int speaker, int width) const {
    if (listener < 0 || listener >= static_cast<int>(story_.players.size())) {
        return {};
    }
    return laneOf(layOut(width)[listener], speaker, width);
}

QRect SessionTimeline::laneOf(const Row& row, int speaker, int width) const {
    const auto lane = std::find(row.lanes.begin(), row.lanes.end(), speaker);
    // Null for a player without a lane in this row, the listener included; stretch() and, through
    // it, drawTalks() count on that.
    if (lane == row.lanes.end()) {
        return {};
    }
    const int top = laneTop(row, static_cast<int>(lane - row.lanes.begin()));
    return QRect(timeLeft(), top, timeRight(width) - timeLeft(), laneHeight_);
}

QImage SessionTimeline::draw(int width) const {
    if (width <= 0) {
        return {};
    }
    const std::vector<Row> rows = layOut(width);
    const int pictureHeight = heightOf(rows);
    QImage image(width, pictureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawTitle(painter, width);
    drawLegend(painter);
    for (const Row& row : rows) {
        drawRow(painter, row, width);
    }
    drawAxis(painter, width, pictureHeight);
    return image;
}

void SessionTimeline::drawTitle(QPainter& painter, int width) const {
    const QRect line(kMargin, 6, width - 2 * kMargin, kTitleHeight - 8);
    painter.setPen(kInk);
    painter.setFont(labelFont(18, true));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     QString("Who heard whom, over %1 s").arg(numberText(spanMs_ / 1000, 1)));
    painter.setPen(kQuiet);
    painter.setFont(labelFont(12));
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, "a row per listener, a lane per player who spoke");
}

void SessionTimeline::drawLegend(QPainter& painter) const {
    const QFont font = labelFont(12);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    int x = kMargin;
    int y = kTitleHeight + 4;
    // The three helpers share x and move it past what they drew, so the order of the calls is the
    // order on the line. The background goes under the brush because a hatched one leaves its gaps
    // unpainted.
    auto swatch = [&](const QBrush& brush, const QString& text) {
        const QRect box(x, y + 5, 26, 13);
        painter.fillRect(box, backgroundColour());
        painter.fillRect(box, brush);
        painter.setPen(kInk);
        painter.drawText(x + 32, y + 16, text);
        x += 32 + metrics.horizontalAdvance(text) + 24;
    };
    auto shaded = [&](Hearing how, const QString& text) {
        // Gradient points are painter coordinates, so they have to be taken from x before swatch
        // moves it on.
        QLinearGradient gradient(x, 0, x + 26, 0);
        gradient.setColorAt(0, hearingColour(how, 0));
        gradient.setColorAt(1, hearingColour(how, 1));
        swatch(gradient, text);
    };
    auto mark = [&](StoryMark::Kind kind, const QString& text) {
        drawMarkShape(painter, kind, QPointF(x + 6, y + 11));
        painter.setPen(kInk);
        painter.drawText(x + 16, y + 16, text);
        x += 16 + metrics.horizontalAdvance(text) + 24;
    };

    swatch(hearingColour(Hearing::Heard3d), "heard in 3D");
    swatch(hearingColour(Hearing::Muted), "muted");
    swatch(QBrush(kTalking, Qt::BDiagPattern), "talking, not reaching this listener");
    swatch(backgroundColour(), "not talking");
    mark(StoryMark::Kind::Beep, "beep heard");
    mark(StoryMark::Kind::Move, "move");

    x = kMargin;
    y += kLegendLine;
    shaded(Hearing::ShortRadio, "short-range radio");
    shaded(Hearing::LongRadio, "long-range radio");
    shaded(Hearing::Radio, "a radio");
    painter.setPen(kQuiet);
    painter.drawText(x, y + 16, "radio lanes: weak signal pale, full signal deep");
}

void SessionTimeline::drawRow(QPainter& painter, const Row& row, int width) const {
    if (row.top > kRowsTop) {
        painter.setPen(QPen(QColor(220, 222, 228), 1));
        painter.drawLine(QPointF(kMargin, row.top - kRowGap / 2.0), QPointF(width - kMargin, row.top - kRowGap / 2.0));
    }
    painter.setPen(kInk);
    painter.setFont(labelFont(13, true));
    const QString name = story_.players[row.listener].name;
    painter.drawText(QRect(kMargin, row.top, labelWidth_ - 8, kMarkLine), Qt::AlignLeft | Qt::AlignVCenter,
                     name + (row.lanes.empty() ? "" : " hears"));
    drawLanes(painter, row, width);
    drawMarks(painter, row);
}

void SessionTimeline::drawLanes(QPainter& painter, const Row& row, int width) const {
    const QFont font = labelFont(std::clamp(laneHeight_ - 1, 8, 12));
    for (int lane = 0; lane < static_cast<int>(row.lanes.size()); ++lane) {
        const QRect rect = laneOf(row, row.lanes[lane], width);
        painter.fillRect(rect, backgroundColour());
        painter.setPen(kQuiet);
        painter.setFont(font);
        const QRect label(kMargin + 12, rect.top(), labelWidth_ - 20, rect.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, story_.players[row.lanes[lane]].name);
    }
    // The order matters: bands are opaque and cover the hatch, which then remains where a player
    // talked without reaching this listener.
    drawGridLines(painter, row, width);
    drawTalks(painter, row, width);
    drawBands(painter, row, width);
}

double SessionTimeline::tickStep() const {
    // Grid and axis both step by this, so lines and ticks agree. A twelfth of the span is the size
    // asked for before rounding.
    return roundStep(spanMs_ / 12);
}

void SessionTimeline::drawGridLines(QPainter& painter, const Row& row, int width) const {
    if (row.lanes.empty()) {
        return;
    }
    const double top = laneTop(row, 0);
    const double bottom = laneTop(row, static_cast<int>(row.lanes.size()) - 1) + laneHeight_;
    painter.setPen(QPen(QColor(226, 228, 234), 1));
    // The small allowance keeps a last line whose summed time ends a hair above the span.
    for (double ms = 0; ms <= spanMs_ * (1 + 1e-9); ms += tickStep()) {
        // With antialiasing, a one-pixel line centred on half a pixel fills a single column
        // instead of smearing over two.
        const double x = std::round(timeToX(ms, width)) + 0.5;
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    }
}

QRectF SessionTimeline::stretch(const Row& row, int speaker, double startMs, double endMs, int width) const {
    const QRect lane = laneOf(row, speaker, width);
    // Written as a negation so that a NaN time is turned away along with an empty or reversed
    // stretch.
    if (lane.isNull() || !(endMs > startMs)) {
        return {};
    }
    const double left = timeToX(std::max(startMs, 0.0), width);
    const double right = timeToX(std::min(endMs, spanMs_), width);
    // Clamping can put the right end before the left for a stretch wholly outside the session; it
    // then gets no width and paints nothing.
    return QRectF(left, lane.top(), std::max(right - left, 0.0), lane.height());
}

void SessionTimeline::drawTalks(QPainter& painter, const Row& row, int width) const {
    const QBrush hatch(kTalking, Qt::BDiagPattern);
    // No listener is compared here: the listener's own talk has no lane in this row, so its
    // stretch is null and is skipped.
    for (const Talk& talk : story_.talks) {
        const QRectF rect = stretch(row, talk.speaker, talk.startMs, talk.endMs, width);
        if (!rect.isNull()) {
            painter.fillRect(rect, hatch);
        }
    }
}

void SessionTimeline::drawBands(QPainter& painter, const Row& row, int width) const {
    for (const HearingBand& band : story_.bands) {
        if (band.listener != row.listener) {
            continue;
        }
        const QRectF rect = stretch(row, band.speaker, band.startMs, band.endMs, width);
        if (!rect.isNull()) {
            painter.fillRect(rect, hearingColour(band.how, band.signal));
        }
    }
}

void SessionTimeline::drawMarks(QPainter& painter, const Row& row) const {
    // Has to be the font placeMarks() measured with, or the words no longer fit the places worked
    // out for them.
    painter.setFont(markFont());
    for (const MarkLabel& label : row.marks) {
        drawMarkShape(painter, label.mark->kind, label.at);
        painter.setPen(label.mark->kind == StoryMark::Kind::Beep ? kBeep : kMove);
        for (int line = 0; line < label.lines.size(); ++line) {
            painter.drawText(label.baselines[line], label.lines[line]);
        }
    }
}

void SessionTimeline::drawAxis(QPainter& painter, int width, int height) const {
    // The height passed in must be the one from heightOf(), whose last 48 pixels belong to the
    // axis; the line stands 6 below the rows.
    const double y = height - kAxisHeight + 6;
    const QFont font = labelFont(12);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(QPen(kInk, 1));
    painter.drawLine(QPointF(timeLeft(), y), QPointF(timeRight(width), y));
    for (double ms = 0; ms <= spanMs_ * (1 + 1e-9); ms += tickStep()) {
        const double x = timeToX(ms, width);
        painter.drawLine(QPointF(x, y), QPointF(x, y + 5));
        const QString text = numberText(ms / 1000, 3);
        painter.drawText(QPointF(x - metrics.horizontalAdvance(text) / 2.0, y + 19), text);
    }
    painter.setPen(kQuiet);
    painter.drawText(QRect(kMargin, static_cast<int>(y), labelWidth_ - 8, 24), Qt::AlignRight | Qt::AlignVCenter,
                     "time (s)");
}

}  // namespace sim
