/*
 * Paints a picture of who heard whom: a row per listener, in it a lane for each other player who
 * spoke, and time running to the right. The constructor does the vertical layout once, from the
 * time span and the number of lanes; the width is known only to draw(), which passes it down.
 * Everything placed in time goes through timeToX(), and every lane through laneRect(), so bands,
 * grid, marks and axis agree. The drawing methods leave the layout untouched and rely on the order
 * in which they paint over each other.
 */
#include "session_timeline.h"

#include "number_text.h"
#include "picture_style.h"

#include <QFont>
#include <QFontMetrics>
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
// Comes to 40 + 2 * 24 + 16 = 104 pixels, with room for exactly two legend lines; a third needs
// more here or it would run into the first row.
const int kRowsTop = kTitleHeight + 2 * kLegendLine + 16;
const int kMarkStrip = 22;
const int kLaneGap = 3;
const int kRowGap = 14;
const int kAxisHeight = 48;
const int kLaneHeight = 18;
const int kLeastLaneHeight = 4;
// Beyond this the lanes grow thinner rather than the picture taller: a crowd of thirty-two
// would otherwise make a picture tens of thousands of pixels high.
const int kLanesHeightBudget = 9000;
// Stands in for a span of zero or one that is not finite, because timeToX() divides by the span.
const double kEmptySpanMs = 1000;

const QColor kQuiet(110, 110, 120);
const QColor kTalking(176, 182, 192);
const QColor kBeep(192, 57, 43);
const QColor kMove(44, 62, 80);

// Whole 8-bit channels, as the picture stores them.
QColor towardsWhite(QColor colour, double strength) {
    // Strength 1 keeps the colour and 0 gives white: a channel of 214 at strength 0.25 becomes 255
    // - 41 * 0.25 = 244.75, rounded to 245.
    auto channel = [strength](int value) { return static_cast<int>(std::lround(255 + (value - 255) * strength)); };
    return QColor(channel(colour.red()), channel(colour.green()), channel(colour.blue()));
}

// Shared by the legend and the rows, so both show the same shapes. It leaves the painter without a
// pen, so a caller must set one before it draws text.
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

}  // namespace

// Members are initialised in the order the class declares them, so spanMs_ and laneHeight_ must be
// declared before rows_: layOut() may lower laneHeight_, and an initialiser running after it would
// set it back to 18.
SessionTimeline::SessionTimeline(const SessionStory& story)
    : story_(story), spanMs_(spanMs()), laneHeight_(kLaneHeight), rows_(layOut()) {}

QColor SessionTimeline::hearingColour(Hearing how, double signal) {
    // A signal of 0 still gets a quarter of the colour, so a barely heard radio differs from an
    // empty lane; 0.5 gives 0.625. The check for a finite value comes first because clamp() lets
    // NaN through, which could not be rounded to a channel.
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
    // A NaN end time never wins the comparisons above, but an infinite one does, and then the
    // whole picture falls back to 1000 ms.
    return span > 0 && std::isfinite(span) ? span : kEmptySpanMs;
}

// Players who spoke at some time, or were heard; the others would only add empty lanes.
std::vector<int> SessionTimeline::speakers() const {
    const int count = static_cast<int>(story_.players.size());
    // The set drops repeats and keeps the scenario's order, so lanes follow the same order in
    // every row. Indexes outside the players are left out because the names are later looked up by
    // them unchecked.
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

// Every player gets a row, even with no lanes, since the row also carries that player's marks. The
// row's place in the list equals the listener's index, which laneRect() relies on.
std::vector<SessionTimeline::Row> SessionTimeline::layOut() {
    const std::vector<int> spoke = speakers();
    std::vector<Row> rows;
    int lanes = 0;
    for (int listener = 0; listener < static_cast<int>(story_.players.size()); ++listener) {
        Row row{listener, 0, {}};
        std::copy_if(spoke.begin(), spoke.end(), std::back_inserter(row.lanes),
                     [listener](int speaker) { return speaker != listener; });
        lanes += static_cast<int>(row.lanes.size());
        rows.push_back(row);
    }
    if (lanes > 0) {
        // Thirty-two players who all spoke make 32 * 31 = 992 lanes: 9000 / 992 is 9, less the gap
        // of 3 leaves 6 pixels each. From 1286 lanes on the floor of 4 holds, and the picture
        // grows past the budget after all.
        laneHeight_ = std::clamp(kLanesHeightBudget / lanes - kLaneGap, kLeastLaneHeight, kLaneHeight);
    }
    // The tops can be set only now, as rowHeight() depends on the lane height settled above.
    int top = kRowsTop;
    for (Row& row : rows) {
        row.top = top;
        top += rowHeight(row);
    }
    return rows;
}

// Three lanes of 18 pixels make 22 + 3 * 21 + 14 = 99.
int SessionTimeline::rowHeight(const Row& row) const {
    return kMarkStrip + static_cast<int>(row.lanes.size()) * (laneHeight_ + kLaneGap) + kRowGap;
}

int SessionTimeline::laneTop(const Row& row, int lane) const {
    return row.top + kMarkStrip + lane * (laneHeight_ + kLaneGap);
}

int SessionTimeline::height() const {
    const int rowsBottom = rows_.empty() ? kRowsTop : rows_.back().top + rowHeight(rows_.back());
    return rowsBottom + kAxisHeight;
}

int SessionTimeline::timeLeft() const {
    return kMargin + kLabelWidth;
}

// At least 100 pixels are kept for the time, so a very narrow picture cuts the drawing off at its
// edge instead of running time backwards.
int SessionTimeline::timeRight(int width) const {
    return std::max(timeLeft() + 100, width - kMargin - 8);
}

// In a picture 1000 wide the time runs from 200 to 976, so 5000 ms of 10000 lies at 588. Times
// outside the span are not held back here; stretch() clips them for the bands.
double SessionTimeline::timeToX(double ms, int width) const {
    return timeLeft() + ms / spanMs_ * (timeRight(width) - timeLeft());
}

// Answers a null rectangle where there is no lane: the listener's own voice, a player who never
// spoke, an index out of range. stretch() passes this on, so the drawing loops can hand in
// anything from the story.
QRect SessionTimeline::laneRect(int listener, int speaker, int width) const {
    if (listener < 0 || listener >= static_cast<int>(rows_.size())) {
        return {};
    }
    const Row& row = rows_[listener];
    const auto lane = std::find(row.lanes.begin(), row.lanes.end(), speaker);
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
    QImage image(width, height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawTitle(painter, width);
    drawLegend(painter);
    for (const Row& row : rows_) {
        drawRow(painter, row, width);
    }
    drawAxis(painter, width);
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
    // Each item moves x on by its own width, so the order of the calls is the order on the line.
    // The lane colour goes under the brush because the hatch leaves gaps, which then look as they
    // do in a lane.
    auto swatch = [&](const QBrush& brush, const QString& text) {
        const QRect box(x, y + 5, 26, 13);
        painter.fillRect(box, backgroundColour());
        painter.fillRect(box, brush);
        painter.setPen(kInk);
        painter.drawText(x + 32, y + 16, text);
        x += 32 + metrics.horizontalAdvance(text) + 24;
    };
    auto shaded = [&](Hearing how, const QString& text) {
        // The gradient is fixed to the picture's coordinates, not the box, so it has to be built
        // from x before swatch() moves it on.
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
    // The dividing line lies in the middle of the gap above a row; the first row has none.
    if (row.top > kRowsTop) {
        painter.setPen(QPen(QColor(220, 222, 228), 1));
        painter.drawLine(QPointF(kMargin, row.top - kRowGap / 2.0), QPointF(width - kMargin, row.top - kRowGap / 2.0));
    }
    painter.setPen(kInk);
    painter.setFont(labelFont(13, true));
    const QString name = story_.players[row.listener].name;
    const QFontMetrics metrics(painter.font());
    painter.drawText(QRect(kMargin, row.top, kLabelWidth - 8, kMarkStrip), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(name + (row.lanes.empty() ? "" : " hears"), Qt::ElideRight, kLabelWidth - 8));
    drawLanes(painter, row, width);
    drawMarks(painter, row, width);
}

void SessionTimeline::drawLanes(QPainter& painter, const Row& row, int width) const {
    // The lettering shrinks with the lanes but not below 8, so in the thinnest lanes it is larger
    // than the lane itself.
    const QFont font = labelFont(std::clamp(laneHeight_ - 1, 8, 12));
    const QFontMetrics metrics(font);
    for (int lane = 0; lane < static_cast<int>(row.lanes.size()); ++lane) {
        const QRect rect = laneRect(row.listener, row.lanes[lane], width);
        painter.fillRect(rect, backgroundColour());
        painter.setPen(kQuiet);
        painter.setFont(font);
        const QRect label(kMargin + 12, rect.top(), kLabelWidth - 20, rect.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                         metrics.elidedText(story_.players[row.lanes[lane]].name, Qt::ElideRight, label.width()));
    }
    // The order matters: each step covers the one before. Bands are solid and hide the hatch of
    // the talk beneath, so hatch stays visible just where someone talked and this listener did not
    // get it.
    drawGridLines(painter, row, width);
    drawTalks(painter, row, width);
    drawBands(painter, row, width);
}

// The grid and the axis both take their step from here, which keeps the ticks under the lines.
double SessionTimeline::tickStep() const {
    return roundStep(spanMs_ / 12);
}

void SessionTimeline::drawGridLines(QPainter& painter, const Row& row, int width) const {
    if (row.lanes.empty()) {
        return;
    }
    const double top = laneTop(row, 0);
    const double bottom = laneTop(row, static_cast<int>(row.lanes.size()) - 1) + laneHeight_;
    painter.setPen(QPen(QColor(226, 228, 234), 1));
    // The small tolerance keeps the last line when the added steps end a hair above the span
    // through rounding.
    for (double ms = 0; ms <= spanMs_ * (1 + 1e-9); ms += tickStep()) {
        // Half a pixel puts a line of width 1 on the middle of a column; on a whole number
        // antialiasing would smear it over two.
        const double x = std::round(timeToX(ms, width)) + 0.5;
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    }
}

QRectF SessionTimeline::stretch(const Row& row, int speaker, double startMs, double endMs, int width) const {
    const QRect lane = laneRect(row.listener, speaker, width);
    // Written as a negation so that a NaN time is refused too, not only an empty or reversed
    // stretch.
    if (lane.isNull() || !(endMs > startMs)) {
        return {};
    }
    const double left = timeToX(std::max(startMs, 0.0), width);
    const double right = timeToX(std::min(endMs, spanMs_), width);
    return QRectF(left, lane.top(), std::max(right - left, 0.0), lane.height());
}

// Goes through all talks for each row; the listener's own have no lane there and drop out as null
// rectangles.
void SessionTimeline::drawTalks(QPainter& painter, const Row& row, int width) const {
    const QBrush hatch(kTalking, Qt::BDiagPattern);
    for (const Talk& talk : story_.talks) {
        const QRectF rect = stretch(row, talk.speaker, talk.startMs, talk.endMs, width);
        if (!rect.isNull()) {
            painter.fillRect(rect, hatch);
        }
    }
}

// Where two bands of one speaker overlap, the later one in the story covers the earlier.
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

void SessionTimeline::drawMarks(QPainter& painter, const Row& row, int width) const {
    std::vector<const StoryMark*> marks;
    for (const StoryMark& mark : story_.marks) {
        if (mark.player == row.listener) {
            marks.push_back(&mark);
        }
    }
    // The words beside a mark may run only to its right neighbour, so the marks must be in time
    // order before any room is measured.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const StoryMark* a, const StoryMark* b) { return a->atMs < b->atMs; });
    const QFont font = labelFont(11);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    const double middle = row.top + kMarkStrip / 2.0;
    for (size_t at = 0; at < marks.size(); ++at) {
        const double x = timeToX(marks[at]->atMs, width);
        drawMarkShape(painter, marks[at]->kind, QPointF(x, middle));
        // Its words run on to the next mark, cut short where they would reach it.
        const double next = at + 1 < marks.size() ? timeToX(marks[at + 1]->atMs, width) : width - kMargin;
        // Text starts 9 pixels right of its mark and the next shape reaches 5 to the left, so 16
        // leaves 2 to spare: marks 120 apart give 104 for the words.
        const int room = static_cast<int>(next - x) - 16;
        // With less room than this the words are dropped, but the shape is still drawn.
        if (room > 24) {
            painter.setPen(marks[at]->kind == StoryMark::Kind::Beep ? kBeep : kMove);
            painter.drawText(QPointF(x + 9, middle + 4), metrics.elidedText(marks[at]->text, Qt::ElideRight, room));
        }
    }
}

void SessionTimeline::drawAxis(QPainter& painter, int width) const {
    // Counted back from the picture's bottom, so the axis stays under the last row however many
    // lanes there are.
    const double y = height() - kAxisHeight + 6;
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
    painter.drawText(QRect(kMargin, static_cast<int>(y), kLabelWidth - 8, 24), Qt::AlignRight | Qt::AlignVCenter,
                     "time (s)");
}

}  // namespace sim
