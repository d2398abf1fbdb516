/*
 * Draws a still picture of a session at one moment: a map of the players with their paths,
 * earshots, radio reaches and the radio traffic being heard, framed by a title and a legend. The
 * constructor fits a world rectangle once; mapArea, pixelsPerUnit and toPixel then turn world
 * positions into pixels for whatever picture size is passed in. Helpers such as radioLines,
 * reachNotes and scaleBarBox work out geometry apart from the painting, so that the name placement
 * keeps clear of the same shapes the draw methods paint. Layers are painted back to front, and a
 * player without a state at that moment is left out of them, apart from the path.
 */
#include "report/session_map.h"

#include "common/number_text.h"
#include "report/picture_style.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>

namespace sim {

namespace {

// Lengths and text sizes here are picture pixels, while the two extents further down are world
// units.
const double kMargin = 24;
const double kTitleHeight = 52;
const double kDotRadius = 6;
const double kRingRadius = kDotRadius + 5;  // a transmitter's ring around its dot
const double kArrowLength = 26;
// The halo stroke is 3.5 wide and centred on the outline, so 1.75 of it lies outside the letters;
// 2 covers that. Widening the stroke in drawHaloText means raising this too, or label boxes stop
// covering their rims.
const double kHaloRim = 2;  // the white rim around a label's letters, past their box
const int kSignalText = 11;
const int kNoteText = 12;
// A world with nothing in it, or one player standing still and silent, still gets a frame.
const double kLeastExtent = 20;
const double kEmptyExtent = 100;

const QColor kShortReach(230, 126, 34);
const QColor kLongReach(142, 68, 173);

// Text with a white rim, readable over paths and circles.
void drawHaloText(QPainter& painter, QPointF baseline, const QString& text, const QFont& font, QColor colour) {
    // The text becomes a path so that it can be stroked first and filled afterwards. In the other
    // order the rim would eat into the letters.
    QPainterPath path;
    path.addText(baseline, font, text);
    painter.strokePath(path, QPen(QColor(255, 255, 255, 230), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, colour);
}

// Key 1 stands for the short-range radio and 2 for the long-range one wherever a reach is chosen
// below. Any other value counts as not transmitting, so code that has passed this test may treat
// "not 1" as long range.
bool isTransmitting(const TrackPoint& state) {
    return state.key == 1 || state.key == 2;
}

bool isRadio(Hearing how) {
    return how == Hearing::ShortRadio || how == Hearing::LongRadio || how == Hearing::Radio;
}

// Heading 0 faces north (up the picture), 90 east (to the right).
QPointF headingOnPicture(int heading) {
    // Pixel y grows downward, hence the minus: heading 0 gives (0, -1) and heading 90 gives about
    // (1, 0). The result has length 1, which callers rely on when they multiply it by a pixel
    // length.
    const double radians = heading * M_PI / 180;
    return {std::sin(radians), -std::cos(radians)};
}

// Draws a triangle whose base is as wide as the head is long: size 10 puts the base 10 pixels
// behind the tip, 5 to each side. The direction must have length 1. The painter is left without a
// pen and with the arrow's brush, so callers set both again before their next outlined shape.
void drawArrowHead(QPainter& painter, QPointF tip, QPointF direction, double size, QColor colour) {
    const QPointF across(-direction.y(), direction.x());
    const QPolygonF head(
        {tip, tip - direction * size + across * size * 0.5, tip - direction * size - across * size * 0.5});
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(head);
}

// A circle covers a rectangle exactly when it reaches the farthest corner, so comparing a radius
// with this distance tells whether the circle's rim can still cross the area. It holds for a
// centre outside the area as well.
double farthestCorner(QPointF from, const QRectF& area) {
    return std::max({QLineF(from, area.topLeft()).length(), QLineF(from, area.topRight()).length(),
                     QLineF(from, area.bottomLeft()).length(), QLineF(from, area.bottomRight()).length()});
}

QPen reachPen(double reach) {
    // A reach equal to kShortRange is still short; only a larger one gets the long-range colour
    // and dash pattern. Map circles, transmitter rings, note colours and legend samples share this
    // pen, which keeps them matching.
    const bool longRange = reach > SessionStory::kShortRange;
    return QPen(longRange ? kLongReach : kShortReach, 2, longRange ? Qt::DashDotLine : Qt::DashLine);
}

struct LegendEntry {
    double sampleWidth;
    QString text;
    // The function must stay within sampleWidth to the right of its starting point, because the
    // text begins 8 pixels past that width. It may change the painter's pen and brush freely,
    // since drawLegend saves and restores around it.
    std::function<void(QPainter&, QPointF)> drawSample;  // from its left end, at mid-height
};

const int kLegendText = 12;
const double kLegendRow = 24;
const double kLegendGap = 10;

// The list must not be empty, as legendHeight reads the last place. The two ranges in the texts
// are written out by hand and have to change together with SessionStory's constants.
std::vector<LegendEntry> legendEntries() {
    // Captured by value below, because the functions are called after this one has returned.
    const QColor sample = SessionMap::playerColour(0);
    return {
        {28, "path",
         [sample](QPainter& painter, QPointF at) {
             painter.setPen(QPen(sample, 2));
             painter.drawLine(at, at + QPointF(28, 0));
         }},
        {30, "player, facing its heading",
         [sample](QPainter& painter, QPointF at) {
             painter.setPen(QPen(sample.darker(170), 3, Qt::SolidLine, Qt::FlatCap));
             painter.drawLine(at + QPointF(6, 0), at + QPointF(22, 0));
             drawArrowHead(painter, at + QPointF(30, 0), QPointF(1, 0), 8, sample.darker(170));
             painter.setPen(QPen(Qt::white, 1.5));
             painter.setBrush(sample);
             painter.drawEllipse(at + QPointF(6, 0), 5, 5);
         }},
        {18, "earshot of its voice",
         [sample](QPainter& painter, QPointF at) {
             QColor fill = sample;
             fill.setAlpha(26);
             painter.setPen(QPen(sample.lighter(120), 1.5));
             painter.setBrush(fill);
             painter.drawEllipse(at + QPointF(9, 0), 9, 9);
         }},
        {34, "short-range radio reach (2000)",
         [](QPainter& painter, QPointF at) {
             painter.setPen(reachPen(SessionStory::kShortRange));
             painter.drawLine(at, at + QPointF(34, 0));
         }},
        {34, "long-range radio reach (10000)",
         [](QPainter& painter, QPointF at) {
             painter.setPen(reachPen(SessionStory::kLongRange));
             painter.drawLine(at, at + QPointF(34, 0));
         }},
        {120, "heard over the radio, by signal from 0 to 1",
         [](QPainter& painter, QPointF at) {
             QLinearGradient gradient(at, at + QPointF(120, 0));
             // The colour runs through the hues, which a plain red-to-green blend would not
             // follow; five stops keep the gradient close to what signalColour gives in between.
             for (double stop : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                 gradient.setColorAt(stop, SessionMap::signalColour(stop));
             }
             painter.fillRect(QRectF(at - QPointF(0, 4), QSizeF(120, 8)), gradient);
         }},
    };
}

// Where each entry's sample starts, in rows that wrap at the picture's width.
std::vector<QPointF> flowLegend(const std::vector<LegendEntry>& entries, double width, double top) {
    const QFontMetricsF metrics(labelFont(kLegendText));
    std::vector<QPointF> places;
    QPointF at(kMargin, top + kLegendRow / 2);
    for (const LegendEntry& entry : entries) {
        const double extent = entry.sampleWidth + 8 + metrics.horizontalAdvance(entry.text);
        // An entry that would cross the right margin starts a new row. The first test keeps an
        // entry already at the left margin where it is, so one wider than the picture overflows
        // its row instead of leaving an empty row above it.
        if (at.x() > kMargin && at.x() + extent > width - kMargin) {
            at = QPointF(kMargin, at.y() + kLegendRow);
        }
        places.push_back(at);
        at.rx() += extent + 26;
    }
    return places;
}

// Lays the legend out from 0 to learn how many rows it wraps into. One row gives 12 + 12 + 10 = 34
// pixels and two give 58; the 10 is the gap that drawLegend leaves under the map. Wrapping depends
// on the width alone, so the rows come out the same when drawn.
double legendHeight(double width) {
    const std::vector<QPointF> places = flowLegend(legendEntries(), width, 0);
    return places.back().y() + kLegendRow / 2 + kLegendGap;
}

}  // namespace

// fittedView reads story_ and atMs_, and members are initialised in the order of their
// declaration, so both must stay declared ahead of view_.
SessionMap::SessionMap(const SessionStory& story, double atMs, int pluginApi)
    : story_(story), atMs_(atMs), pluginApi_(pluginApi), view_(fittedView()) {}

// An interface number of 0 or less counts as not given and is left out of the title.
QString SessionMap::title() const {
    const QString moment = QString("Map at %1 s").arg(numberText(atMs_ / 1000, 3));
    return pluginApi_ > 0 ? QString("%1, plugin interface %2").arg(moment).arg(pluginApi_) : moment;
}

// The hue runs from red at 0 through yellow at 0.5 to green at 1, since a third of the colour
// wheel is 120 degrees. Signals outside the range are clamped, and one that is not finite is shown
// as 0.
QColor SessionMap::signalColour(double signal) {
    const double strength = std::clamp(std::isfinite(signal) ? signal : 0.0, 0.0, 1.0);
    return QColor(QColor::fromHsvF(strength / 3, 0.85, 0.8).rgb());  // whole 8-bit channels, as drawn
}

QColor SessionMap::playerColour(int player) {
    static const QColor palette[] = {
        QColor(31, 119, 180), QColor(227, 119, 194), QColor(140, 86, 75),  QColor(23, 190, 207), QColor(52, 73, 94),
        QColor(184, 134, 11), QColor(127, 127, 127), QColor(106, 90, 205), QColor(160, 82, 45),  QColor(95, 158, 160)};
    const int count = static_cast<int>(std::size(palette));
    // A negative player number takes the first colour. Past the ten palette entries the colours
    // repeat, 25 percent darker for each round: player 13 gets entry 3 with darker(125), while
    // players 0 to 9 get darker(100), which changes nothing.
    const int index = std::max(player, 0);
    return palette[index % count].darker(100 + 25 * (index / count));
}

// The frame fits the paths and the earshots at the moment shown, not the radios' reach: a
// short-range radio carries 2000 units and a long-range one 10000, and fitting those would
// shrink a skirmish of fifty units to a dot. Reach circles are cut at the frame, and one
// that holds the whole frame is told in a note.
QRectF SessionMap::fittedView() const {
    // Starting from inverted infinities lets the first included point set all four edges. If
    // nothing is included, left stays greater than right, which the test below recognises.
    double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    auto include = [&](const Point& at, double radius) {
        left = std::min(left, at.x - radius);
        right = std::max(right, at.x + radius);
        bottom = std::min(bottom, at.y - radius);
        top = std::max(top, at.y + radius);
    };
    for (int player = 0; player < static_cast<int>(story_.players.size()); ++player) {
        for (const TrackPoint& point : story_.players[player].points) {
            include(point.position, 0);
        }
        if (const TrackPoint* state = story_.stateAt(player, atMs_)) {
            include(state->position, SessionStory::earshot(state->voiceLevel));
        }
    }
    // Written as a negation so that a NaN also lands here. The sum is finite only if each edge is,
    // so a single infinite edge brings the fallback frame around the origin too.
    if (!(left <= right) || !std::isfinite(left + right + bottom + top)) {
        return {-kEmptyExtent / 2, -kEmptyExtent / 2, kEmptyExtent, kEmptyExtent};
    }
    // The padding is 5 percent of the longer side and is used on both axes. Paths spanning 200 by
    // 50 units give a padding of 10 and a view of 220 by 70. The least extent keeps width and
    // height above zero, which pixelsPerUnit divides by.
    const double extent = std::max({right - left, top - bottom, kLeastExtent});
    const double pad = extent * 0.05;
    const double width = std::max(right - left, kLeastExtent) + 2 * pad;
    const double height = std::max(top - bottom, kLeastExtent) + 2 * pad;
    const QPointF centre((left + right) / 2, (bottom + top) / 2);
    // The rectangle is in world units with y growing north, so its top() is the southern edge. The
    // code here uses just its size and centre, which read the same either way.
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

// Shared by the reach circles and the reach notes, so both speak of the same players in the same
// order.
std::vector<SessionMap::Transmitter> SessionMap::transmitters() const {
    std::vector<Transmitter> found;
    for (int player = 0; player < static_cast<int>(story_.players.size()); ++player) {
        const TrackPoint* state = story_.stateAt(player, atMs_);
        if (state != nullptr && isTransmitting(*state)) {
            found.push_back({player, state, state->key == 1 ? SessionStory::kShortRange : SessionStory::kLongRange});
        }
    }
    return found;
}

QRectF SessionMap::mapArea(QSize size) const {
    // The area is what the margins, the title and the wrapped legend leave over: a picture of 1000
    // by 700 with a two-row legend gets 952 by 590. The floor of 1 pixel keeps the scale positive
    // when a small picture has no room for the map.
    return {kMargin, kTitleHeight, std::max(1.0, size.width() - 2 * kMargin),
            std::max(1.0, size.height() - kTitleHeight - legendHeight(size.width()))};
}

double SessionMap::pixelsPerUnit(QSize size) const {
    const QRectF area = mapArea(size);
    // The smaller ratio makes the view fit both ways without distortion. An area of 952 by 590 and
    // a view of 220 by 70 give 4.33 and 8.43, so 4.33 is used and the spare height shows more of
    // the world.
    return std::min(area.width() / view_.width(), area.height() / view_.height());
}

QPointF SessionMap::toPixel(const Point& world, QSize size) const {
    const QPointF centre = mapArea(size).center();
    const double scale = pixelsPerUnit(size);
    // The centre of the view falls on the centre of the area. The y term is subtracted because
    // north is up while pixel y grows downward.
    return {centre.x() + (world.x - view_.center().x()) * scale, centre.y() - (world.y - view_.center().y()) * scale};
}

QImage SessionMap::draw(QSize size) const {
    // No painter can be opened on an image without pixels, so an empty size gives back a null
    // image.
    if (size.isEmpty()) {
        return {};
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setText("Title", title());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QRectF area = mapArea(size);
    painter.fillRect(area, QColor(250, 250, 252));
    // The layers up to restore() are clipped to the map, since reach circles and earshots may run
    // past it. Each is painted over the ones before, so faint fills come first and dots and names
    // last. The frame, scale bar and notes follow unclipped, on top.
    painter.save();
    painter.setClipRect(area);
    drawGrid(painter, size);
    drawReaches(painter, size);
    drawEarshots(painter, size);
    drawPaths(painter, size);
    drawRadioLines(painter, size);
    drawPlayers(painter, size);
    drawNames(painter, size);
    painter.restore();

    painter.setPen(QPen(QColor(160, 160, 170), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    drawScaleBar(painter, size);
    drawReachNotes(painter, size);
    drawTitle(painter, size);
    drawLegend(painter, size);
    return image;
}

void SessionMap::drawGrid(QPainter& painter, QSize size) const {
    const QRectF area = mapArea(size);
    const double scale = pixelsPerUnit(size);
    // Asks for a step worth 100 pixels: at 4 pixels per unit that is 25 units before roundStep.
    const double step = roundStep(100 / scale);
    // Worked out from the pixel area and not taken from view_, because the area shows more than
    // the view along the axis with spare room. Grid lines taken from view_ would stop short there.
    const Point low{view_.center().x() - area.width() / 2 / scale, view_.center().y() - area.height() / 2 / scale};
    const Point high{view_.center().x() + area.width() / 2 / scale, view_.center().y() + area.height() / 2 / scale};
    painter.setPen(QPen(QColor(232, 232, 238), 1));
    // Starts at the first multiple of the step inside the frame, so lines fall on round world
    // coordinates. With a left edge at -37 and a step of 25 the first line is at -25.
    for (double x = std::ceil(low.x / step) * step; x <= high.x; x += step) {
        const double pixel = toPixel({x, 0, 0}, size).x();
        painter.drawLine(QPointF(pixel, area.top()), QPointF(pixel, area.bottom()));
    }
    for (double y = std::ceil(low.y / step) * step; y <= high.y; y += step) {
        const double pixel = toPixel({0, y, 0}, size).y();
        painter.drawLine(QPointF(area.left(), pixel), QPointF(area.right(), pixel));
    }
}

void SessionMap::drawReaches(QPainter& painter, QSize size) const {
    const QRectF area = mapArea(size);
    const double scale = pixelsPerUnit(size);
    for (const Transmitter& transmitter : transmitters()) {
        const QPointF centre = toPixel(transmitter.state->position, size);
        const double radius = transmitter.reach * scale;
        QColor fill = reachPen(transmitter.reach).color();
        fill.setAlpha(12);
        // reachNotes tests for the same condition, so a flat tint always comes with a note
        // explaining it. Change the two together.
        if (radius >= farthestCorner(centre, area)) {
            painter.fillRect(area, fill);  // the whole frame is within reach; its rim is off the picture
            continue;
        }
        painter.setPen(reachPen(transmitter.reach));
        painter.setBrush(fill);
        painter.drawEllipse(centre, radius, radius);
    }
}

void SessionMap::drawEarshots(QPainter& painter, QSize size) const {
    const double scale = pixelsPerUnit(size);
    for (int player = 0; player < static_cast<int>(story_.players.size()); ++player) {
        const TrackPoint* state = story_.stateAt(player, atMs_);
        if (state == nullptr) {
            continue;
        }
        QColor fill = playerColour(player);
        fill.setAlpha(18);
        const double radius = SessionStory::earshot(state->voiceLevel) * scale;
        painter.setPen(QPen(playerColour(player).lighter(120), 1.5));
        painter.setBrush(fill);
        painter.drawEllipse(toPixel(state->position, size), radius, radius);
    }
}

void SessionMap::drawPaths(QPainter& painter, QSize size) const {
    // The path covers the whole session, not just the part up to the moment shown, so it can run
    // on ahead of the player's dot.
    for (int player = 0; player < static_cast<int>(story_.players.size()); ++player) {
        const std::vector<TrackPoint>& points = story_.players[player].points;
        if (points.size() < 2) {
            continue;
        }
        QPolygonF path;
        for (const TrackPoint& point : points) {
            path << toPixel(point.position, size);
        }
        QColor colour = playerColour(player);
        colour.setAlpha(150);
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(path);
        painter.drawRect(QRectF(path.front() - QPointF(3.5, 3.5), QSizeF(7, 7)));  // where it set out
    }
}

std::vector<SessionMap::RadioLine> SessionMap::radioLines(QSize size) const {
    const QFontMetricsF metrics(labelFont(kSignalText));
    std::vector<RadioLine> lines;
    for (const HearingBand& band : story_.bands) {
        // A band includes its start and excludes its end. Of two bands that meet at 500 ms, only
        // the later one is shown at 500, so a change of signal does not draw two lines.
        if (!isRadio(band.how) || band.speaker == band.listener || !(band.startMs <= atMs_ && atMs_ < band.endMs)) {
            continue;
        }
        const TrackPoint* speaker = story_.stateAt(band.speaker, atMs_);
        const TrackPoint* listener = story_.stateAt(band.listener, atMs_);
        if (speaker == nullptr || listener == nullptr) {
            continue;
        }
        RadioLine line;
        line.from = toPixel(speaker->position, size);
        line.to = toPixel(listener->position, size);
        const double length = QLineF(line.from, line.to).length();
        // Dots this close touch or overlap, leaving no room for a line. Dropping them also keeps
        // the divisions by length, here and in drawRadioLines, away from zero.
        if (length < 2 * kDotRadius) {
            continue;
        }
        line.colour = signalColour(band.signal);
        // The signal beside the line, short of the middle so the middle stays the line's own.
        const QPointF direction = (line.to - line.from) / length;
        const QPointF across(-direction.y(), direction.x());
        // The offset turns with the direction, which keeps two-way traffic readable. From (0, 0)
        // to (100, 0) the signal stands around (70, 12), and for the opposite line around (30,
        // -12), on the other side.
        const QPointF at = line.from + (line.to - line.from) * 0.7 + across * 12;
        line.signal = numberText(band.signal, 2);
        const double width = metrics.horizontalAdvance(line.signal);
        // Centres the text on that point; the baseline is set 4 pixels lower so that the digits
        // sit about level with it.
        line.signalBaseline = at + QPointF(-width / 2, 4);
        line.signalBox = QRectF(line.signalBaseline.x(), line.signalBaseline.y() - metrics.ascent(), width,
                                metrics.ascent() + metrics.descent());
        lines.push_back(line);
    }
    return lines;
}

void SessionMap::drawRadioLines(QPainter& painter, QSize size) const {
    const QFont font = labelFont(kSignalText);
    for (const RadioLine& line : radioLines(size)) {
        const double length = QLineF(line.from, line.to).length();
        const QPointF direction = (line.to - line.from) / length;
        painter.setPen(QPen(line.colour, 3, Qt::SolidLine, Qt::RoundCap));
        // The line ends 14 pixels from the listener's centre, while the arrow's head spans from 8
        // to 19. The line's round cap is therefore hidden under the head and the tip stays just
        // off the dot.
        painter.drawLine(line.from, line.to - direction * (kDotRadius + 8));
        drawArrowHead(painter, line.to - direction * (kDotRadius + 2), direction, 11, line.colour);
        drawHaloText(painter, line.signalBaseline, line.signal, font, line.colour.darker(130));
    }
}

void SessionMap::drawPlayers(QPainter& painter, QSize size) const {
    int drawn = 0;
    for (int player = 0; player < static_cast<int>(story_.players.size()); ++player) {
        const TrackPoint* state = story_.stateAt(player, atMs_);
        if (state == nullptr) {
            continue;
        }
        ++drawn;
        const QPointF centre = toPixel(state->position, size);
        const QPointF facing = headingOnPicture(state->heading);
        const QColor arrow = playerColour(player).darker(170);
        painter.setPen(QPen(arrow, 3, Qt::SolidLine, Qt::FlatCap));
        // The shaft stops at 20 pixels, inside the head that spans 16 to 26, so its flat end does
        // not blunt the tip. The dot is painted afterwards and covers the shaft's start.
        painter.drawLine(centre, centre + facing * (kArrowLength - 6));
        drawArrowHead(painter, centre + facing * kArrowLength, facing, 10, arrow);

        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(playerColour(player));
        painter.drawEllipse(centre, kDotRadius, kDotRadius);
        if (isTransmitting(*state)) {
            // Its reach may lie far beyond the frame; the ring tells at the dot who transmits.
            painter.setPen(reachPen(state->key == 1 ? SessionStory::kShortRange : SessionStory::kLongRange));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, kRingRadius, kRingRadius);
        }
    }
    // Counts the players that have a state at this moment, so the message also appears when the
    // story has players but none of them can be placed.
    if (drawn == 0) {
        painter.setPen(QColor(100, 100, 110));
        painter.setFont(labelFont(14));
        painter.drawText(mapArea(size), Qt::AlignCenter, "no player's game wrote a record");
    }
}

QFont SessionMap::nameFont() {
    return labelFont(13, true);
}

// Names keep off the dots, the scale bar and the notes, and off the arrows and radio lines
// where they can.
LabelPlacer SessionMap::namePlacer(QSize size) const {
    LabelPlacer placer(mapArea(size).adjusted(2, 2, -2, -2));
    placer.keepClear(scaleBarBox(size));
    for (const ReachNote& note : reachNotes(size)) {
        placer.keepClear(note.box);
    }
    for (const RadioLine& line : radioLines(size)) {
        placer.avoid(QLineF(line.from, line.to));
        placer.avoid(line.signalBox);
    }
    for (int player = 0; player < static_cast<int>(story_.players.size()); ++player) {
        if (const TrackPoint* state = story_.stateAt(player, atMs_)) {
            const QPointF centre = toPixel(state->position, size);
            // Two pixels of air around the dot or ring: radius 8 for a silent player, 13 for a
            // transmitting one.
            placer.keepClear(centre, isTransmitting(*state) ? kRingRadius + 2 : kDotRadius + 2);
            placer.avoid(QLineF(centre, centre + headingOnPicture(state->heading) * kArrowLength));
        }
    }
    return placer;
}

// The transmitters' names go first, so that theirs stand nearest their dots; each prefers the
// side its player turns its back to, clear of the arrow.
std::vector<SessionMap::NameLabel> SessionMap::nameLabels(QSize size) const {
    // Only players with a state enter the list, so the later stateAt calls for the same moment can
    // be dereferenced without a check.
    std::vector<int> order;
    for (int player = 0; player < static_cast<int>(story_.players.size()); ++player) {
        if (story_.stateAt(player, atMs_) != nullptr) {
            order.push_back(player);
        }
    }
    // Stable, so players keep their order within each group: if player 2 of 0 to 3 transmits, the
    // names are placed in the order 2, 0, 1, 3.
    std::stable_partition(order.begin(), order.end(),
                          [this](int player) { return isTransmitting(*story_.stateAt(player, atMs_)); });
    LabelPlacer placer = namePlacer(size);
    const QFontMetricsF metrics(nameFont());
    std::vector<NameLabel> labels;
    for (int player : order) {
        const TrackPoint* state = story_.stateAt(player, atMs_);
        const QString name = story_.players[player].name;
        LabelPlacer::Label label;
        label.anchor = toPixel(state->position, size);
        label.radius = isTransmitting(*state) ? kRingRadius : kDotRadius;
        // The box takes in the halo on both sides. The baseline below steps in by the same rim, so
        // the letters sit inside the box the placer has reserved.
        label.size = QSizeF(metrics.horizontalAdvance(name) + 2 * kHaloRim, metrics.height() + 2 * kHaloRim);
        label.preferred = -headingOnPicture(state->heading);
        const LabelPlacer::Placement placed = placer.place(label);
        const QPointF baseline = placed.box.topLeft() + QPointF(kHaloRim, kHaloRim + metrics.ascent());
        labels.push_back({player, name, placed.box, baseline, placed.leader});
    }
    // Placing order has done its work by now; the labels are handed back in player order.
    std::sort(labels.begin(), labels.end(), [](const NameLabel& a, const NameLabel& b) { return a.player < b.player; });
    return labels;
}

void SessionMap::drawNames(QPainter& painter, QSize size) const {
    const std::vector<NameLabel> labels = nameLabels(size);
    // Leader lines get a pass of their own, before the text, so that one player's line does not
    // strike through another's name.
    for (const NameLabel& label : labels) {
        if (!label.leader.isNull()) {
            painter.setPen(QPen(playerColour(label.player).darker(140), 1.2));
            painter.drawLine(label.leader);
        }
    }
    for (const NameLabel& label : labels) {
        drawHaloText(painter, label.baseline, label.name, nameFont(), kInk);
    }
}

double SessionMap::scaleBarUnits(QSize size) const {
    return roundStep(mapArea(size).width() / 10 / pixelsPerUnit(size));  // a tenth to a quarter of the frame
}

QRectF SessionMap::scaleBarBox(QSize size) const {
    const QRectF area = mapArea(size);
    const double length = scaleBarUnits(size) * pixelsPerUnit(size);
    // The box is 36 pixels high and ends 8 above the bottom of the map. The bar has 8 pixels on
    // either side; drawScaleBar takes the same 16 off the width to get the bar's length back.
    return {area.left() + 8, area.bottom() - 44, length + 16, 36};
}

void SessionMap::drawScaleBar(QPainter& painter, QSize size) const {
    const QRectF box = scaleBarBox(size);
    const double units = scaleBarUnits(size);
    const double length = box.width() - 16;
    const QPointF start = box.topLeft() + QPointF(8, 28);
    const QPointF end = start + QPointF(length, 0);
    const QString text = numberText(units, 3) + (units == 1 ? " unit" : " units");

    painter.fillRect(box, QColor(255, 255, 255, 210));
    painter.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(start, end);
    painter.drawLine(start, start - QPointF(0, 6));
    painter.drawLine(end, end - QPointF(0, 6));
    painter.setFont(labelFont(12));
    // The text's box ends 8 pixels above the bar, which clears the 6-pixel end ticks.
    painter.drawText(QRectF(start - QPointF(0, 26), QSizeF(length, 18)), Qt::AlignCenter, text);
}

std::vector<SessionMap::ReachNote> SessionMap::reachNotes(QSize size) const {
    const QRectF area = mapArea(size);
    const double scale = pixelsPerUnit(size);
    const QFontMetricsF metrics(labelFont(kNoteText));
    std::vector<ReachNote> notes;
    double y = area.top() + 18;
    for (const Transmitter& transmitter : transmitters()) {
        const double rim = transmitter.reach * scale;
        const QPointF centre = toPixel(transmitter.state->position, size);
        // A rim that still crosses the frame is visible as a circle and needs no note. Skipped
        // transmitters do not move y, so the notes stack without gaps, 17 pixels apart.
        if (rim < farthestCorner(centre, area)) {
            continue;
        }
        ReachNote note;
        note.text = QString("%1's %2 reaches %3 units, beyond the frame")
                        .arg(story_.players[transmitter.player].name,
                             transmitter.state->key == 1 ? "short-range radio" : "long-range radio",
                             numberText(transmitter.reach, 0));
        note.baseline = QPointF(area.left() + 10, y);
        note.colour = reachPen(transmitter.reach).color().darker(140);
        // The baseline is the lower edge of the letters, so the box starts an ascent above it,
        // with 2 pixels around. namePlacer keeps the names out of this box.
        note.box = QRectF(note.baseline.x() - 2, y - metrics.ascent() - 2, metrics.horizontalAdvance(note.text) + 4,
                          metrics.height() + 4);
        notes.push_back(note);
        y += 17;
    }
    return notes;
}

void SessionMap::drawReachNotes(QPainter& painter, QSize size) const {
    const QFont font = labelFont(kNoteText);
    for (const ReachNote& note : reachNotes(size)) {
        drawHaloText(painter, note.baseline, note.text, font, note.colour);
    }
}

void SessionMap::drawTitle(QPainter& painter, QSize size) const {
    painter.setPen(kInk);
    painter.setFont(labelFont(18, true));
    // Both texts use the same rectangle, one aligned left and the other right, so they share a
    // line and would meet in a narrow picture.
    painter.drawText(QRectF(kMargin, 8, size.width() - 2 * kMargin, kTitleHeight - 14),
                     Qt::AlignLeft | Qt::AlignVCenter, title());
    painter.setPen(QColor(100, 100, 110));
    painter.setFont(labelFont(12));
    painter.drawText(
        QRectF(kMargin, 8, size.width() - 2 * kMargin, kTitleHeight - 14), Qt::AlignRight | Qt::AlignVCenter,
        QString("north up; paths over the whole session of %1 s").arg(numberText(story_.durationMs / 1000, 1)));
}

void SessionMap::drawLegend(QPainter& painter, QSize size) const {
    const std::vector<LegendEntry> entries = legendEntries();
    // Starts a gap below the map, in the strip that legendHeight has set aside, so the two must
    // use the same gap and row height.
    const std::vector<QPointF> places = flowLegend(entries, size.width(), mapArea(size).bottom() + kLegendGap);
    painter.setFont(labelFont(kLegendText));
    for (size_t at = 0; at < entries.size(); ++at) {
        // Samples change the pen and brush; restoring keeps those settings from reaching the next
        // sample. The font set before the loop survives because it is part of the saved state.
        painter.save();
        entries[at].drawSample(painter, places[at]);
        painter.restore();
        painter.setPen(kInk);
        painter.drawText(places[at] + QPointF(entries[at].sampleWidth + 8, 4), entries[at].text);
    }
}

}  // namespace sim
