// The session's two pictures, read back pixel by pixel: the map at one moment (radio lines in
// the colour of their signal and only to those who hear, headings the right way, the world
// fitted to the frame) and the timeline (each band exactly over its time in its lane, radio
// shaded by signal, mutes, marks at their time), and both drawing whatever story they get.
// Labels never hide each other: the map's names and the timeline's marks are placed apart and
// drawn whole. With PICTURES_OUT set to a folder, the fixture's pictures are kept there to look at.

#include "report/label_placer.h"
#include "report/picture_style.h"
#include "report/session_map.h"
#include "report/session_story.h"
#include "report/session_timeline.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

// Stands in the global namespace beside QColor because GoogleTest finds it through the argument's
// namespace; inside sim it would not be found, and failures would not show readable colours.
// name() leaves out the alpha, so two colours that differ only in that print alike.
void PrintTo(const QColor& colour, std::ostream* out) {
    *out << colour.name().toStdString();
}

namespace sim {
namespace {

// A record on flat ground: height is always 0, and by default the player faces north, at voice
// level 0, with no radio keyed.
TrackPoint at(double ms, double x, double y, int heading = 0, int voiceLevel = 0, int key = 0) {
    TrackPoint point;
    point.atMs = ms;
    point.position = {x, y, 0};
    point.heading = heading;
    point.voiceLevel = voiceLevel;
    point.key = key;
    return point;
}

HearingBand band(int listener, int speaker, double startMs, double endMs, Hearing how, double signal = 1) {
    HearingBand made;
    made.listener = listener;
    made.speaker = speaker;
    made.startMs = startMs;
    made.endMs = endMs;
    made.how = how;
    made.signal = signal;
    return made;
}

// alpha walks to the middle and keys the short-range radio; bravo hears it strongly, carol
// weakly, delta only in 3D (and over the radio before and after the moment the map shows).
SessionStory radioStory() {
    SessionStory story;
    story.durationMs = 10000;
    story.players = {{"alpha", {at(0, -40, 40, 135, 1), at(1000, 0, 0, 0, 1, 1), at(6000, 0, 0, 0, 1, 0)}},
                     {"bravo", {at(0, 0, 120, 180)}},
                     {"carol", {at(0, -90, -60, 45)}},
                     {"delta", {at(0, 80, -100, 300)}}};
    // The first of delta's radio bands ends at exactly 2000 ms, the moment the map shows, and the
    // next begins at 2500. The test thus also demands that a band no longer counts at its own end.
    story.bands = {band(1, 0, 1000, 6000, Hearing::ShortRadio, 0.9), band(2, 0, 1000, 6000, Hearing::ShortRadio, 0.15),
                   band(3, 0, 0, 2000, Hearing::ShortRadio, 0.5), band(3, 0, 2500, 3000, Hearing::ShortRadio, 0.5),
                   band(3, 0, 1000, 6000, Hearing::Heard3d)};
    story.talks = {{0, 1000, 6000}};
    return story;
}

// Inside alpha's transmission from 1000 to 6000 ms, and after its last move at 1000 ms, so its
// second record applies.
const double kMapMs = 2000;

// bravo hears alpha in 3D, then weakly and strongly over the short-range radio, and has carol
// muted; carol hears alpha over the long-range radio. A beep for bravo, a move for carol.
SessionStory timelineStory() {
    SessionStory story;
    story.durationMs = 10000;
    story.players = {{"alpha", {at(0, 0, 0)}}, {"bravo", {at(0, 10, 0)}}, {"carol", {at(0, 0, 10)}}};
    story.bands = {band(1, 0, 1000, 3000, Hearing::Heard3d), band(1, 0, 4000, 5000, Hearing::ShortRadio, 0.2),
                   band(1, 0, 6000, 7000, Hearing::ShortRadio, 0.95), band(1, 2, 2000, 4000, Hearing::Muted),
                   band(2, 0, 4000, 5000, Hearing::LongRadio, 0.5)};
    // alpha talks without a pause from 1000 to 7000 ms while bravo's bands leave gaps at 3000 to
    // 4000 and 5000 to 6000. Those gaps are where the lane must be hatched. bravo has no talk at
    // all, so nobody gets a lane for bravo.
    story.talks = {{0, 1000, 7000}, {2, 2000, 4000}};
    story.marks = {{1, 5000, StoryMark::Kind::Beep, "beep: the end beep of the short-range radio"},
                   {2, 8000, StoryMark::Kind::Move, "moves from Lobby to PvP"}};
    return story;
}

// Does nothing unless PICTURES_OUT is set and not empty. The result of saving is ignored: a folder
// that cannot be written must not fail a test about drawing.
void keep(const QImage& image, const QString& name) {
    const QString folder = qEnvironmentVariable("PICTURES_OUT");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name));
    }
}

// The tolerance holds for each channel on its own, and alpha is not compared.
bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether the colour is at that point or a pixel beside it: lines are antialiased.
bool nearby(const QImage& image, QPointF point, QColor colour, int tolerance = 12) {
    // floor rather than a plain cast, which would round -0.5 up to 0 and so look in the wrong
    // place just outside the picture.
    const int x0 = static_cast<int>(std::floor(point.x()));
    const int y0 = static_cast<int>(std::floor(point.y()));
    for (int y = y0 - 1; y <= y0 + 1; ++y) {
        for (int x = x0 - 1; x <= x0 + 1; ++x) {
            // Points near the rim reach outside the picture, so each pixel is checked for being
            // valid before it is read.
            if (image.valid(x, y) && near(image.pixelColor(x, y), colour, tolerance)) {
                return true;
            }
        }
    }
    return false;
}

struct RadioLineCase {
    int listener;
    double signal;
    bool redder;  // weak signals red, strong green
};

TEST(SessionMap, LinesRunFromTheTransmitterToThoseWhoHearItInTheColourOfTheirSignal) {
    const SessionStory story = radioStory();
    const SessionMap map(story, kMapMs);
    const QSize size(1200, 900);
    const QImage image = map.draw(size);
    keep(image, "map.png");
    ASSERT_EQ(image.size(), size);
    // The record from 1000 ms, the last before the map's moment. The line has to start there and
    // not where alpha stood at the beginning.
    const QPointF alpha = map.toPixel(story.players[0].points[1].position, size);

    for (const RadioLineCase& line : {RadioLineCase{1, 0.9, false}, RadioLineCase{2, 0.15, true}}) {
        SCOPED_TRACE(story.players[line.listener].name.toStdString());
        const QColor colour = SessionMap::signalColour(line.signal);
        // Ties the colour scale to its meaning: at 0.15 red must outweigh green, at 0.9 it must
        // not.
        EXPECT_EQ(colour.red() > colour.green(), line.redder);
        const QPointF listener = map.toPixel(story.players[line.listener].points[0].position, size);
        // Two points along the line, both well away from its ends, where the players' dots and
        // arrows would cover it.
        EXPECT_TRUE(nearby(image, (alpha + listener) / 2, colour, 4));
        EXPECT_TRUE(nearby(image, alpha + (listener - alpha) * 0.3, colour, 4));
    }

    // delta hears alpha only in 3D at that moment: no line of any signal towards it.
    const QPointF delta = map.toPixel(story.players[3].points[0].position, size);
    for (double along : {0.3, 0.5, 0.7}) {
        const QPointF point = alpha + (delta - alpha) * along;
        // Goes through the whole scale in steps of 0.05. The tolerance of 20 is wider than the 4
        // used above, and because the colour must be absent here, wider means stricter: shades
        // between two steps are caught too.
        for (double signal = 0; signal <= 1; signal += 0.05) {
            EXPECT_FALSE(nearby(image, point, SessionMap::signalColour(signal), 20)) << along << " " << signal;
        }
    }
}

struct HeadingCase {
    int heading;
    QPointF onPicture;  // the way it faces on the map
};

TEST(SessionMap, TheHeadingArrowPointsTheWayThePlayerFaces) {
    // Headings run clockwise from north, while y on a picture grows downwards, so north is (0, -1)
    // and 90 degrees is (1, 0). 450 stands for a heading past a full turn and must look like 90.
    const HeadingCase cases[] = {{0, {0, -1}}, {90, {1, 0}}, {180, {0, 1}}, {270, {-1, 0}}, {450, {1, 0}}};
    for (const HeadingCase& test : cases) {
        SCOPED_TRACE(test.heading);
        SessionStory story;
        story.durationMs = 1000;
        story.players = {{"a", {at(0, 5, -3, test.heading)}}};
        const SessionMap map(story, 500);
        const QSize size(800, 600);
        const QImage image = map.draw(size);
        // The player stands off the origin, so an arrow drawn around the world's zero point
        // instead of the player would have to land here by chance.
        const QPointF centre = map.toPixel({5, -3, 0}, size);
        const QColor arrow = SessionMap::playerColour(0).darker(170);
        // The facing direction turned by a quarter: (0, -1) becomes (-1, 0). Together with its
        // opposite and the one behind, it covers the three sides that must show no arrow.
        const QPointF across(test.onPicture.y(), -test.onPicture.x());
        // 14 px from the centre lies beyond the 6 px dot of a player who is not transmitting, so
        // what is found there is the arrow and not the dot.
        EXPECT_TRUE(nearby(image, centre + test.onPicture * 14, arrow));
        EXPECT_FALSE(nearby(image, centre - test.onPicture * 14, arrow, 30));
        EXPECT_FALSE(nearby(image, centre + across * 14, arrow, 30));
        EXPECT_FALSE(nearby(image, centre - across * 14, arrow, 30));
    }
}

struct FitCase {
    const char* name;
    double spread;  // the players stand this far apart
    int voiceLevel;
};

TEST(SessionMap, TheFrameFitsThePathsAndEarshotsWithNorthUp) {
    const FitCase cases[] = {{"a tiny room", 3, 0}, {"a skirmish", 60, 1}, {"a battlefield", 9000, 2}};
    const QSize size(1200, 900);
    for (const FitCase& test : cases) {
        SCOPED_TRACE(test.name);
        SessionStory story;
        story.durationMs = 5000;
        // north reaches its farthest point only at 4000 ms while the map shows 1000 ms. The frame
        // therefore has to take in whole paths and not just the places at the moment shown.
        story.players = {{"west", {at(0, -test.spread, 0, 0, test.voiceLevel, 2)}},
                         {"north", {at(0, 0, test.spread / 2, 0, test.voiceLevel), at(4000, 0, test.spread)}}};
        const SessionMap map(story, 1000);
        keep(map.draw(size), QString("fit %1.png").arg(test.name));
        const double earshot = SessionStory::earshot(test.voiceLevel);
        // The western rim of the circle in which west can be heard, which is the farthest point of
        // the scene on that side.
        const QPointF west = map.toPixel({-test.spread - earshot, 0, 0}, size);
        const QPointF north = map.toPixel({0, test.spread, 0}, size);
        const QPointF northStart = map.toPixel({0, test.spread / 2, 0}, size);
        for (QPointF point : {west, north}) {
            EXPECT_TRUE(QRectF(0, 0, size.width(), size.height()).contains(point)) << point.x() << ", " << point.y();
        }
        EXPECT_LT(north.y(), northStart.y());
        const QPointF origin = map.toPixel({0, 0, 0}, size);
        const QPointF east = map.toPixel({1, 0, 0}, size);
        const QPointF up = map.toPixel({0, 1, 0}, size);
        // One unit east and one unit north must cover the same number of pixels, or distances and
        // angles on the map would be distorted.
        EXPECT_NEAR(east.x() - origin.x(), origin.y() - up.y(), 1e-9);
        // Filled, not a dot in the middle: the world's extent takes most of one side.
        const double perUnit = east.x() - origin.x();
        // From the western rim of west's earshot at -spread - earshot to the eastern rim of
        // north's at +earshot.
        const double wide = test.spread + 2 * earshot;
        // Upwards the limit is the highest of west's circle, north's circle at the moment shown,
        // and the end of north's path. Downwards it is the lower of the two circles.
        const double high =
            std::max({earshot, test.spread / 2 + earshot, test.spread}) - std::min(-earshot, test.spread / 2 - earshot);
        // One side is enough: both axes share a scale, so a scene much wider than high fills the
        // width and leaves height free, and the other way round.
        EXPECT_TRUE(wide * perUnit > size.width() * 0.6 || high * perUnit > size.height() * 0.6) << perUnit;
    }
}

// Reads the middle row of a lane, away from its upper and lower rim. x is cut to a whole pixel.
QColor middleOf(const QImage& image, double x, const QRect& lane) {
    return image.pixelColor(static_cast<int>(x), lane.center().y());
}

struct BandCase {
    const char* name;
    int listener;
    int speaker;
    double startMs;
    double endMs;
    QColor colour;
};

TEST(SessionTimeline, EachBandCoversExactlyItsTimeInItsLane) {
    const SessionStory story = timelineStory();
    const SessionTimeline timeline(story);
    const QImage image = timeline.draw();
    keep(image, "timeline.png");
    ASSERT_EQ(image.height(), timeline.height());

    const BandCase cases[] = {
        {"bravo hears alpha in 3D", 1, 0, 1000, 3000, SessionTimeline::hearingColour(Hearing::Heard3d)},
        {"bravo has carol muted", 1, 2, 2000, 4000, SessionTimeline::hearingColour(Hearing::Muted)},
        {"carol hears alpha over the long-range radio", 2, 0, 4000, 5000,
         SessionTimeline::hearingColour(Hearing::LongRadio, 0.5)}};
    for (const BandCase& test : cases) {
        SCOPED_TRACE(test.name);
        const QRect lane = timeline.laneRect(test.listener, test.speaker);
        // laneRect gives a null rectangle where there is no lane. Going on with one would read
        // pixels in the picture's corner.
        ASSERT_FALSE(lane.isNull());
        const double start = timeline.timeToX(test.startMs);
        const double end = timeline.timeToX(test.endMs);
        // Begins 2 px inside, and the checks below look 3 px outside, which leaves the edge itself
        // free to be rounded or smoothed. The colour must match exactly in between, so nothing may
        // be drawn over the sampled pixels.
        for (double x = start + 2; x < end - 2; x += 3) {
            EXPECT_EQ(middleOf(image, x, lane), test.colour) << x;
        }
        for (int y = lane.top() + 1; y < lane.bottom(); ++y) {
            EXPECT_EQ(image.pixelColor(static_cast<int>((start + end) / 2), y), test.colour) << y;
        }
        EXPECT_NE(middleOf(image, start - 3, lane), test.colour);
        EXPECT_NE(middleOf(image, end + 3, lane), test.colour);
        // 2 px above and below the lane the colour must be gone, or a band would spill into its
        // neighbour's lane.
        EXPECT_NE(image.pixelColor(static_cast<int>((start + end) / 2), lane.top() - 2), test.colour);
        EXPECT_NE(image.pixelColor(static_cast<int>((start + end) / 2), lane.bottom() + 2), test.colour);
    }
    // Where a speaker talks but does not reach the listener, the lane is hatched, not coloured.
    const QRect alphaForBravo = timeline.laneRect(1, 0);
    int hatched = 0;
    // In this stretch alpha is still talking but bravo's first band ended at 3000 ms and the next
    // starts at 4000. The ends are left out to stay clear of both bands.
    for (double x = timeline.timeToX(3200); x < timeline.timeToX(3800); x += 1) {
        for (int y = alphaForBravo.top() + 1; y < alphaForBravo.bottom(); ++y) {
            const QColor colour = image.pixelColor(static_cast<int>(x), y);
            // The comparison counts as 0 or 1, so this adds up the pixels that are not background.
            // Hatching leaves background between its strokes, hence only a minimum is asked for
            // below.
            hatched += colour != SessionTimeline::backgroundColour();
            EXPECT_NE(colour, SessionTimeline::hearingColour(Hearing::Heard3d));
        }
        EXPECT_EQ(middleOf(image, x + timeline.timeToX(5000) - timeline.timeToX(0), alphaForBravo),
                  SessionTimeline::backgroundColour());  // 8.2 to 8.8 s: alpha does not talk
    }
    EXPECT_GT(hatched, 20);
}

TEST(SessionTimeline, EveryKindHasItsOwnColourAndRadioIsPalerTheWeakerItsSignal) {
    const SessionStory story = timelineStory();
    const SessionTimeline timeline(story);
    const QImage image = timeline.draw();
    const QRect lane = timeline.laneRect(1, 0);
    // 4500 ms lies in the middle of bravo's weak band with signal 0.2, and 6500 ms in the middle
    // of the strong one with 0.95. The picture itself is thus compared, not just the colour
    // function.
    const QColor weak = middleOf(image, timeline.timeToX(4500), lane);
    const QColor strong = middleOf(image, timeline.timeToX(6500), lane);
    EXPECT_EQ(weak, SessionTimeline::hearingColour(Hearing::ShortRadio, 0.2));
    EXPECT_EQ(strong, SessionTimeline::hearingColour(Hearing::ShortRadio, 0.95));
    // Paler means both lighter and less saturated, while the hue stays nearly the same, so a weak
    // signal is still recognised as the same kind of radio.
    EXPECT_GT(weak.lightness(), strong.lightness() + 40);
    EXPECT_LT(weak.saturation(), strong.saturation());
    EXPECT_NEAR(weak.hue(), strong.hue(), 8);
    // Each radio its own hue, none of them the 3D colour.
    const QColor full[] = {
        SessionTimeline::hearingColour(Hearing::ShortRadio), SessionTimeline::hearingColour(Hearing::LongRadio),
        SessionTimeline::hearingColour(Hearing::Radio), SessionTimeline::hearingColour(Hearing::Heard3d)};
    for (int a = 0; a < 4; ++a) {
        // A hue means little for a colour close to grey, and for a true grey Qt returns -1. The
        // saturation is therefore checked before hues are compared.
        EXPECT_GT(full[a].saturation(), 120) << a;
        for (int b = a + 1; b < 4; ++b) {
            EXPECT_GT(std::abs(full[a].hue() - full[b].hue()), 30) << a << " " << b;
        }
    }
    // Muted is a grey, plainly darker than the lanes' background.
    const QColor muted = SessionTimeline::hearingColour(Hearing::Muted);
    EXPECT_LT(muted.saturation(), 30);
    EXPECT_GT(SessionTimeline::backgroundColour().lightness() - muted.lightness(), 60);
}

// Looks at a single column of pixels in the strip from 20 to 2 px above the player's first lane,
// where the marks stand. Stopping short of the lane keeps its own colours out.
bool columnMarked(const QImage& image, double x, const QRect& firstLane) {
    for (int y = firstLane.top() - 20; y < firstLane.top() - 1; ++y) {
        if (!near(image.pixelColor(static_cast<int>(x), y), Qt::white, 40)) {
            return true;
        }
    }
    return false;
}

struct MarkCase {
    const char* name;
    int player;
    // The speaker whose lane comes first in the player's row. The strip of marks is measured from
    // that lane's top, so another speaker here would make the test look between lanes.
    int firstSpeaker;
    double atMs;
};

TEST(SessionTimeline, MarksStandAboveTheirPlayersLanesAtTheirTime) {
    const SessionStory story = timelineStory();
    const SessionTimeline timeline(story);
    const QImage image = timeline.draw();
    for (const MarkCase& test : {MarkCase{"bravo's beep", 1, 0, 5000}, MarkCase{"carol's move", 2, 0, 8000}}) {
        SCOPED_TRACE(test.name);
        const QRect lane = timeline.laneRect(test.player, test.firstSpeaker);
        const double x = timeline.timeToX(test.atMs);
        EXPECT_TRUE(columnMarked(image, x, lane));
        // Left of the mark the strip must be blank, both 12 px away and 1.5 s earlier. The right
        // side is not checked here.
        EXPECT_FALSE(columnMarked(image, x - 12, lane));
        EXPECT_FALSE(columnMarked(image, timeline.timeToX(test.atMs - 1500), lane));
    }
    // Nothing marked for alpha, whose row has only lanes.
    const QRect alphaLane = timeline.laneRect(0, 2);
    for (double ms : {5000, 8000}) {
        EXPECT_FALSE(columnMarked(image, timeline.timeToX(ms), alphaLane)) << ms;
    }
}

TEST(SessionTimeline, LanesAreOnlyForPlayersWhoSpokeAndNeverForTheListenerItself) {
    const SessionStory story = timelineStory();
    const SessionTimeline timeline(story);
    EXPECT_TRUE(timeline.laneRect(1, 1).isNull());
    EXPECT_TRUE(timeline.laneRect(0, 1).isNull());  // bravo never spoke
    EXPECT_TRUE(timeline.laneRect(5, 0).isNull());
    const QRect first = timeline.laneRect(1, 0);
    const QRect second = timeline.laneRect(1, 2);
    EXPECT_FALSE(first.intersects(second));
    EXPECT_FALSE(first.intersects(timeline.laneRect(2, 0)));
    EXPECT_EQ(first.left(), static_cast<int>(timeline.timeToX(0)));
    // A QRect's right() is the last column inside it, left plus width minus 1, so 1 is added to
    // compare it with the position where the time ends.
    EXPECT_NEAR(first.right() + 1, timeline.timeToX(story.durationMs), 1);
    EXPECT_LE(timeline.laneRect(2, 0).bottom(), timeline.height());
}

TEST(SessionTimeline, ACrowdGetsThinnerLanesNotAnEndlessPicture) {
    SessionStory story;
    story.durationMs = 20000;
    // All 32 talk in turn, so each row needs 31 lanes, 992 in all. The height allowed below leaves
    // each lane about 11 px on average, with the room between the rows included.
    for (int player = 0; player < 32; ++player) {
        story.players.push_back({QString("p%1").arg(player), {at(0, player, 0)}});
        story.talks.push_back({player, player * 500.0, player * 500.0 + 400});
        // Each player is heard by the next one, and the remainder brings the last back to player
        // 0.
        story.bands.push_back(band((player + 1) % 32, player, player * 500.0, player * 500.0 + 400, Hearing::Heard3d));
    }
    const SessionTimeline timeline(story);
    const QImage image = timeline.draw();
    keep(image, "timeline of a crowd.png");
    EXPECT_LT(timeline.height(), 11000);
    const QRect first = timeline.laneRect(0, 1);
    const QRect second = timeline.laneRect(0, 2);
    EXPECT_GE(first.height(), 4);
    EXPECT_LT(first.bottom(), second.top());
    const QRect last = timeline.laneRect(31, 30);
    // Player 30 talks from 15000 to 15400 ms and is heard by player 31, so 15200 ms is the middle
    // of that band. It shows that even a thin lane near the bottom gets its colour.
    EXPECT_EQ(middleOf(image, timeline.timeToX(30 * 500 + 200), last),
              SessionTimeline::hearingColour(Hearing::Heard3d));
}

// Whether any pixel of the rectangle is darker than the picture's white.
bool inked(const QImage& image, const QRect& area) {
    // bottom() and right() belong to a QRect, so both are included. The rectangle must lie inside
    // the picture, since pixels are read without a check.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!near(image.pixelColor(x, y), Qt::white, 60)) {
                return true;
            }
        }
    }
    return false;
}

// The rows of two pictures that differ by more than the few steps in which the text of a
// first drawing and of later ones may differ at its rims.
std::vector<int> differingRows(const QImage& a, const QImage& b) {
    // Compares the area both pictures have in common. Rows are listed once each and from top to
    // bottom, so the front is the highest difference and the back the lowest.
    std::vector<int> rows;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (!near(a.pixelColor(x, y), b.pixelColor(x, y), 40)) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

struct ModuleTitleCase {
    int api;
    const char* title;
};

TEST(SessionMap, TheTitleNamesTheModuleThatPlayed) {
    const SessionStory story = radioStory();
    const QSize size(1200, 900);
    const SessionMap unnamed(story, kMapMs);
    const QImage plain = unnamed.draw(size);
    EXPECT_EQ(unnamed.title(), "Map at 2 s");
    // Beyond the short title, up to where the note on the right begins, the title row is blank.
    const QRect afterShortTitle(240, 8, 400, 38);
    EXPECT_FALSE(inked(plain, afterShortTitle));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const ModuleTitleCase& test : {ModuleTitleCase{26, "Map at 2 s, plugin interface 26"},
                                        ModuleTitleCase{8, "Map at 2 s, plugin interface 8"}}) {
        SCOPED_TRACE(test.api);
        const SessionMap map(story, kMapMs, test.api);
        EXPECT_EQ(map.title(), test.title);
        const QImage image = map.draw(size);
        keep(image, QString("map of interface %1.png").arg(test.api));
        // Drawn in the title, and nowhere else: below the title the picture is the unnamed one.
        EXPECT_TRUE(inked(image, afterShortTitle));
        const std::vector<int> rows = differingRows(plain, image);
        ASSERT_FALSE(rows.empty());
        // With the next line this limits every difference to rows 8 to 45, the title's own. A
        // title that moved the map or its labels would show up as a row below.
        EXPECT_GE(rows.front(), 8);
        EXPECT_LT(rows.back(), 46);
        // And kept in the file as its Title.
        const QString file = QDir(folder.path()).filePath(QString("map%1.png").arg(test.api));
        ASSERT_TRUE(image.save(file, "PNG"));
        // The text is read from the saved file and not from the image in memory, so it is shown to
        // survive the writing as PNG.
        EXPECT_EQ(QImage(file).text("Title"), test.title);
    }
    // Both titles are nearly the same length, so the number itself has to differ in the drawing.
    EXPECT_FALSE(
        differingRows(SessionMap(story, kMapMs, 26).draw(size), SessionMap(story, kMapMs, 8).draw(size)).empty());
}

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Clamping leaves a point inside the box where it is, so its distance to the box becomes 0. For a
// box from (0, 0) to (10, 10), the point (14, 5) gives (10, 5), a distance of 4.
QPointF nearestPoint(const QRectF& box, QPointF point) {
    return {std::clamp(point.x(), box.left(), box.right()), std::clamp(point.y(), box.top(), box.bottom())};
}

// A label is joined to its mark: it stands beside it, or a leader runs from the mark's rim to
// the label's box.
::testing::AssertionResult joined(const QRectF& box, const QLineF& leader, QPointF anchor, double radius) {
    // A leader whose two ends are the same counts as none. The label must then stand close enough
    // to need none: within the mark's radius plus kBeside, with half a pixel to spare.
    if (leader.isNull()) {
        const double gap = distance(nearestPoint(box, anchor), anchor);
        if (gap <= radius + LabelPlacer::kBeside + 0.5) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "stands " << gap << " px from its point, with no leader";
    }
    const double start = distance(leader.p1(), anchor);
    const double end = distance(nearestPoint(box, leader.p2()), leader.p2());
    // This asks only whether the end lies on the line through one of the four sides, which may be
    // far off the box. Together with end being nearly 0 it means that the leader stops on the
    // border and does not run into the text.
    const bool onEdge = std::abs(leader.p2().x() - box.left()) < 0.01 ||
                        std::abs(leader.p2().x() - box.right()) < 0.01 ||
                        std::abs(leader.p2().y() - box.top()) < 0.01 || std::abs(leader.p2().y() - box.bottom()) < 0.01;
    if (std::abs(start - radius) < 0.01 && end < 0.01 && onEdge) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "its leader starts " << start << " px from its point (rim " << radius
                                         << ") and ends " << end << " px off its box";
}

// Every pair of boxes apart; the first pair that is not, named.
::testing::AssertionResult apart(const std::vector<QRectF>& boxes, double gap) {
    for (size_t a = 0; a < boxes.size(); ++a) {
        for (size_t b = a + 1; b < boxes.size(); ++b) {
            // One box is widened by the gap on all sides and the other is not, so the gap is the
            // full distance asked for between them. Boxes that merely touch do not count as
            // overlapping.
            if (boxes[a].adjusted(-gap, -gap, gap, gap).intersects(boxes[b])) {
                return ::testing::AssertionFailure() << "labels " << a << " and " << b << " overlap";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

struct CrowdCase {
    const char* name;
    int count;
    double spread;  // the points lie within this many pixels of each other
    // Also sets how the widths are spread, since each label takes its length from a remainder by
    // this number.
    int longest;    // characters of the longest label
};

TEST(LabelPlacer, PointsCloseTogetherEachGetTheirOwnLabelJoinedToThem) {
    const CrowdCase cases[] = {{"two on one point", 2, 0, 5},
                               {"five within 3 px", 5, 3, 8},
                               {"eight within 4 px", 8, 4, 7},
                               {"twelve on one point, long names", 12, 0, 24},
                               {"thirty in a corner", 30, 4, 10}};
    const QRectF bounds(0, 0, 800, 600);
    const QRectF kept(360, 320, 80, 30);  // below the points: no label may cover it
    for (const CrowdCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The word "corner" in a case's name moves its points to (30, 30), where labels have no
        // room to the left or above. Renaming that case would change what it tests.
        const QPointF centre =
            std::string(test.name).find("corner") != std::string::npos ? QPointF(30, 30) : QPointF(400, 300);
        LabelPlacer placer(bounds);
        placer.keepClear(kept);
        std::vector<LabelPlacer::Label> labels;
        for (int i = 0; i < test.count; ++i) {
            LabelPlacer::Label label;
            const double turn = 2 * M_PI * i / test.count;
            // The points lie on a circle whose diameter is the spread, so no two are farther apart
            // than that. With a spread of 0 they all fall on the same spot.
            label.anchor = centre + QPointF(std::cos(turn), std::sin(turn)) * test.spread / 2;
            label.radius = 6;
            // 8 px for each character, at least one and at most the longest. With 5 as the
            // longest, label 1 gets 1 + 7 % 5 = 3 characters, which is 24 px.
            label.size = QSizeF(8.0 * (1 + (i * 7) % test.longest), 18);
            label.preferred = QPointF(0, 1);
            // All points are announced before the first label is placed. Done one by one together
            // with the placing, an early label could cover the point of a later one.
            placer.keepClear(label.anchor, label.radius + 2);
            labels.push_back(label);
        }
        std::vector<QRectF> boxes;
        for (const LabelPlacer::Label& label : labels) {
            // One placer serves all labels in turn, since each new label has to avoid those placed
            // before it.
            const LabelPlacer::Placement placed = placer.place(label);
            EXPECT_EQ(placed.box.size(), label.size);
            EXPECT_TRUE(bounds.contains(placed.box));
            EXPECT_FALSE(placed.box.intersects(kept));
            for (const LabelPlacer::Label& other : labels) {
                // No label may come closer than 8 px to any point, its own included, so every mark
                // stays visible.
                EXPECT_GE(distance(nearestPoint(placed.box, other.anchor), other.anchor), other.radius + 2);
            }
            EXPECT_TRUE(joined(placed.box, placed.leader, label.anchor, label.radius)) << boxes.size();
            boxes.push_back(placed.box);
        }
        ASSERT_EQ(boxes.size(), static_cast<size_t>(test.count));
        EXPECT_TRUE(apart(boxes, LabelPlacer::kLabelGap - 0.01));
        // The first label takes its preferred side, right beside its point.
        EXPECT_GT(boxes.front().top(), labels.front().anchor.y());
        // Asks for a further label when the space around the points is already taken: a box must
        // still come back.
        EXPECT_TRUE(placer.place(labels.front()).box.isValid());
    }
}

// The letters as drawn alone on white, with the map's white rim, and whether each pixel that is
// plainly ink there is ink in the picture too: nothing was drawn over the label, nothing cut.
::testing::AssertionResult drawnWhole(const QImage& image, const QString& text, const QFont& font, QPointF baseline,
                                      const QRectF& box, bool rimmed) {
    // The text is drawn a second time in the way its picture draws it: as a path with a rim for
    // the map, with drawText for the timeline. If either picture changes its way of drawing text,
    // this has to follow, or the letters' pixels will no longer match.
    QImage alone(image.size(), QImage::Format_RGB32);
    alone.fill(Qt::white);
    QPainter painter(&alone);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (rimmed) {
        QPainterPath path;
        path.addText(baseline, font, text);
        painter.strokePath(path, QPen(QColor(255, 255, 255, 230), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, kInk);
    } else {
        painter.setFont(font);
        painter.setPen(kInk);
        painter.drawText(baseline, text);
    }
    // Ends the painting before the pixels are read from the image it was painting on.
    painter.end();
    int inked = 0;
    // The box with one more pixel on each side, cut to the picture so that no pixel outside is
    // read.
    for (int y = std::max(0, static_cast<int>(box.top()) - 1);
         y <= std::min(image.height() - 1, static_cast<int>(box.bottom()) + 1); ++y) {
        for (int x = std::max(0, static_cast<int>(box.left()) - 1);
             x <= std::min(image.width() - 1, static_cast<int>(box.right()) + 1); ++x) {
            // Only plainly dark pixels count as ink, with some channel at 94 or below. In the
            // picture the same pixel fails only if every channel is at 155 or above, which leaves
            // room for differences in smoothing at the letters' rims. Another dark thing at that
            // spot is not noticed.
            if (near(alone.pixelColor(x, y), Qt::white, 160)) {
                continue;
            }
            ++inked;
            if (near(image.pixelColor(x, y), Qt::white, 100)) {
                return ::testing::AssertionFailure()
                       << "\"" << text.toStdString() << "\" lacks its ink at " << x << ", " << y;
            }
        }
    }
    // Three pixels of ink for each character at least. Without this a text that left no ink in the
    // box, because the box or baseline is wrong, would pass with nothing compared.
    if (inked < 3 * text.size()) {
        return ::testing::AssertionFailure()
               << "\"" << text.toStdString() << "\" has only " << inked << " pixels of ink";
    }
    return ::testing::AssertionSuccess();
}

struct HuddleCase {
    const char* name;
    std::vector<QString> names;
    double spread;  // world units between neighbours
};

// As the squad stands at 20.75 s of the default session: the transmitter among two others on
// nearly one spot, and a few players farther off so that the frame is wide.
SessionStory huddleStory(const HuddleCase& huddle) {
    SessionStory story;
    story.durationMs = 30000;
    for (size_t i = 0; i < huddle.names.size(); ++i) {
        // Neighbours step along a slanting line: with a spread of 1.5 the three stand at (0, 0),
        // (1.5, 0.75) and (3, 1.5). With 0 all share one spot. Only the first one keys the radio.
        const double offset = huddle.spread * static_cast<double>(i);
        story.players.push_back(
            {huddle.names[i], {at(0, offset, offset / 2, static_cast<int>(i * 90) % 360, 1, i == 0 ? 2 : 0)}});
    }
    // These two stretch the frame to more than a thousand units, so the few units between the
    // others shrink to a few pixels and their names would collide.
    story.players.push_back({"faraway", {at(0, 1200, 0, 270, 1)}});
    story.players.push_back({"lookout", {at(0, 0, 900, 180, 1)}});
    // The listener's index is the number of names, which is the player added right after them,
    // faraway. Its radio line runs out of the huddle, and the names have to stay readable beside
    // it.
    story.bands = {band(static_cast<int>(huddle.names.size()), 0, 0, 30000, Hearing::LongRadio, 0.2)};
    return story;
}

TEST(SessionMap, NamesOfPlayersStandingTogetherAreAllShownApartAndWhole) {
    const HuddleCase cases[] = {
        {"three on nearly one spot", {"alpha", "bravo", "delta"}, 1.5},
        {"eight on one spot", {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"}, 0},
        {"five within a few units, long names",
         {"alpha the radio operator", "bravo", "charlie of the second squad", "delta", "echo"},
         2}};
    const QSize size(1200, 900);
    for (const HuddleCase& test : cases) {
        SCOPED_TRACE(test.name);
        const SessionStory story = huddleStory(test);
        const SessionMap map(story, 15000);
        const QImage image = map.draw(size);
        keep(image, QString("map of %1.png").arg(test.name));
        // Must be asked for the same size as the drawing, since the labels are placed in that
        // picture's pixels.
        const std::vector<SessionMap::NameLabel> labels = map.nameLabels(size);
        ASSERT_EQ(labels.size(), story.players.size());
        std::vector<QRectF> boxes;
        for (size_t i = 0; i < labels.size(); ++i) {
            const SessionMap::NameLabel& label = labels[i];
            SCOPED_TRACE(label.name.toStdString());
            EXPECT_EQ(label.player, static_cast<int>(i));
            EXPECT_EQ(label.name, story.players[i].name);
            const QPointF dot = map.toPixel(story.players[i].points[0].position, size);
            // The first player is transmitting and has a mark of 11 px radius, the others one of
            // 6. A leader has to start at the right rim for each.
            EXPECT_TRUE(joined(label.box, label.leader, dot, i == 0 ? 11 : 6));
            EXPECT_TRUE(drawnWhole(image, label.name, SessionMap::nameFont(), label.baseline, label.box, true));
            boxes.push_back(label.box);
        }
        EXPECT_TRUE(apart(boxes, 0));
    }
}

struct MarkRunCase {
    const char* name;
    std::vector<StoryMark> marks;
};

TEST(SessionTimeline, EveryMarksWordsAreDrawnWholeAndApart) {
    // Six repeats of a long phrase, more than fits on one line, so these words have to be broken
    // over several.
    const QString wide =
        QString("moves through ") + QString("a channel with a very long name, ").repeated(6) + "at last";
    // The first case puts three beeps 100 ms apart in one row and a fourth at the same time in
    // another player's. The second has a move 50 ms before the end of the 10 s, with hardly any
    // room to the right of it.
    const MarkRunCase cases[] = {
        {"beeps close together",
         {{1, 5000, StoryMark::Kind::Beep, "the end beep of the short-range radio"},
          {1, 5100, StoryMark::Kind::Beep, "the start beep of the long-range radio"},
          {1, 5200, StoryMark::Kind::Beep, "the end beep of the long-range radio"},
          {2, 5000, StoryMark::Kind::Beep, "the end beep of the short-range radio"}}},
        {"a move at the very end", {{1, 9950, StoryMark::Kind::Move, "moves from PvP_VYN/RT to Lobby"}}},
        {"words wider than the picture",
         {{2, 3000, StoryMark::Kind::Move, wide}, {2, 3050, StoryMark::Kind::Beep, "beep"}}}};
    for (const MarkRunCase& test : cases) {
        SCOPED_TRACE(test.name);
        SessionStory story = timelineStory();
        story.marks = test.marks;
        const SessionTimeline timeline(story);
        const QImage image = timeline.draw();
        keep(image, QString("timeline of %1.png").arg(test.name));
        const std::vector<SessionTimeline::MarkLabel> labels = timeline.markLabels();
        ASSERT_EQ(labels.size(), test.marks.size());
        // Boxes are gathered by player, since only labels of one row compete for the same strip.
        std::vector<std::vector<QRectF>> rows(story.players.size());
        for (const SessionTimeline::MarkLabel& label : labels) {
            SCOPED_TRACE(label.mark->text.toStdString());
            // Joining the lines with single spaces must give the text back, so a break may only
            // take the place of a space, and nothing may be dropped or shortened.
            EXPECT_EQ(label.lines.join(' '), label.mark->text);
            ASSERT_EQ(label.baselines.size(), static_cast<size_t>(label.lines.size()));
            EXPECT_NEAR(label.at.x(), timeline.timeToX(label.mark->atMs), 1e-9);
            EXPECT_TRUE(label.box.contains(label.at));
            EXPECT_TRUE(QRectF(0, 0, image.width(), image.height()).contains(label.box));
            // Above the listener's first lane, below the lanes of the row before.
            EXPECT_LE(label.box.bottom(), timeline.laneRect(label.player, 0).top());
            if (label.player > 0) {
                // carol's lane is the last one in the rows of alpha and bravo, so a label below it
                // is clear of the whole row before.
                EXPECT_GT(label.box.top(), timeline.laneRect(label.player - 1, 2).bottom());
            }
            const QFontMetricsF metrics(SessionTimeline::markFont());
            for (int line = 0; line < label.lines.size(); ++line) {
                // The baseline is where the letters stand, so the line's top lies one ascent above
                // it. The box is rebuilt from the font's measures to check the label's own box
                // independently.
                const QRectF lineBox(label.baselines[line] - QPointF(0, metrics.ascent()),
                                     QSizeF(metrics.horizontalAdvance(label.lines[line]), metrics.height()));
                EXPECT_TRUE(label.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(lineBox)) << line;
                EXPECT_TRUE(drawnWhole(image, label.lines[line], SessionTimeline::markFont(), label.baselines[line],
                                       lineBox, false));
            }
            rows[label.player].push_back(label.box);
        }
        for (const std::vector<QRectF>& row : rows) {
            EXPECT_TRUE(apart(row, 0));
        }
    }
}

// Both where the name heads its row and where it names a speaker's lane: the column is as wide
// as the whole name, and its letters reach as far as the whole name does.
TEST(SessionTimeline, TheNamesColumnHoldsTheLongestNameWhole) {
    SessionStory story = timelineStory();
    story.players[1].name = "bravo, the second squad's radio operator";
    // Without a talk bravo would get no lane in the others' rows, and the second half of this test
    // would have nothing to look at.
    story.talks.push_back({1, 500, 900});
    const SessionTimeline timeline(story);
    const QImage image = timeline.draw();
    keep(image, "timeline of a long name.png");
    // The left margin of the names' column in pixels. It has to agree with the drawing, because
    // the places searched for ink below are counted from it.
    const double columnLeft = 16;
    const double timeLeft = timeline.timeToX(0);

    const double heading = QFontMetricsF(labelFont(13, true)).horizontalAdvance(story.players[1].name + " hears");
    EXPECT_GT(timeLeft, columnLeft + heading);
    const QRect bravosFirstLane = timeline.laneRect(1, 0);
    // A strip 5 px wide that ends just before the heading's measured end. Ink there means that the
    // last letters were drawn and not cut off.
    EXPECT_TRUE(inked(image, QRect(static_cast<int>(columnLeft + heading) - 6, bravosFirstLane.top() - 20, 5, 18)));

    const double lane = QFontMetricsF(labelFont(12)).horizontalAdvance(story.players[1].name);
    const QRect bravoForAlpha = timeline.laneRect(0, 1);
    ASSERT_FALSE(bravoForAlpha.isNull());
    const double laneNameLeft = timeLeft - 8 - lane;  // right-aligned against the lanes
    EXPECT_GT(laneNameLeft, columnLeft);
    // The name ends 8 px before the lanes, so its first letter begins a full name's width before
    // that. Ink in these 5 px shows that its beginning was not cut off.
    EXPECT_TRUE(inked(image, QRect(static_cast<int>(laneNameLeft), bravoForAlpha.top(), 5, bravoForAlpha.height())));
}

struct StoryCase {
    const char* name;
    SessionStory story;
};

// Stories with things missing or contradictory, which both pictures must still be able to draw.
// The order matters: the last check of DrawWhateverStoryTheyAreGiven takes the still player by its
// index, 2.
std::vector<StoryCase> degenerateStories() {
    SessionStory nobody;
    SessionStory silent;
    silent.durationMs = 3000;
    silent.players = {{"ghost", {}}, {"shade", {}}};
    SessionStory still;
    // durationMs keeps its default here, so the time axis gets no length from the story.
    still.players = {{"statue", {at(0, 7, 7, 90, 2, 2)}}};
    SessionStory odd;
    odd.durationMs = 2000;
    odd.players = {{"one", {at(0, 0, 0)}}, {"two", {at(0, 0, 0)}}};
    // In turn: a band without any length, one that starts before time 0, one from a speaker who
    // does not exist, and one whose signal is not a number. The talks and the first mark also name
    // players the story does not have, and the second mark has no words.
    odd.bands = {band(0, 1, 500, 500, Hearing::ShortRadio), band(1, 0, -200, 100, Hearing::Radio),
                 band(0, 7, 0, 1000, Hearing::Heard3d),
                 band(1, 0, 0, 1000, Hearing::LongRadio, std::numeric_limits<double>::quiet_NaN())};
    odd.talks = {{9, 0, 100}, {-1, 0, 100}};
    odd.marks = {{4, 100, StoryMark::Kind::Beep, "nobody's"}, {0, 1900, StoryMark::Kind::Move, ""}};
    return {{"no players", nobody}, {"no records", silent}, {"one still player, no time", still}, {"odd bands", odd}};
}

TEST(SessionPictures, DrawWhateverStoryTheyAreGiven) {
    for (const StoryCase& test : degenerateStories()) {
        SCOPED_TRACE(test.name);
        const SessionMap map(test.story, 0);
        const QImage picture = map.draw({640, 480});
        EXPECT_EQ(picture.size(), QSize(640, 480));
        keep(picture, QString("map of %1.png").arg(test.name));
        const QPointF origin = map.toPixel({0, 0, 0}, {640, 480});
        // With no players there is no extent to fit the frame to, and with one still player it may
        // be a single point. Neither may end in a division by zero.
        EXPECT_TRUE(std::isfinite(origin.x()) && std::isfinite(origin.y()));

        const SessionTimeline timeline(test.story);
        const QImage strip = timeline.draw(900);
        // The height is asked for with the same width as the drawing, since how the marks' words
        // are broken can depend on it.
        EXPECT_EQ(strip.size(), QSize(900, timeline.height(900)));
        keep(strip, QString("timeline of %1.png").arg(test.name));
        EXPECT_TRUE(std::isfinite(timeline.timeToX(0, 900)) && std::isfinite(timeline.timeToX(1000, 900)));
        // Time has to run to the right even in a story without a duration, or all times would fall
        // on one point.
        EXPECT_LT(timeline.timeToX(0, 900), timeline.timeToX(1000, 900));
    }
    // The one player standing still is drawn where it stands.
    const SessionStory still = degenerateStories()[2].story;
    const SessionMap map(still, 0);
    const QImage picture = map.draw({640, 480});
    EXPECT_TRUE(nearby(picture, map.toPixel({7, 7, 0}, {640, 480}), SessionMap::playerColour(0), 4));
}

struct StateCase {
    int player;
    double atMs;
    int heading;  // of the record expected, -1: none
};

TEST(SessionStory, StateAtIsTheLastRecordByThenElseTheFirst) {
    SessionStory story;
    // Three records 100 ms apart with a heading of their own each, by which the test recognises
    // them, and a second player without any.
    story.players = {{"a", {at(100, 0, 0, 10), at(200, 0, 0, 20), at(300, 0, 0, 30)}}, {"b", {}}};
    // A record counts from its own moment on: 199 ms still gives the first, 200 ms the second.
    // Time 0 lies before all records and gives the first. A player without records and the indexes
    // 2 and -1, which do not exist, give nullptr.
    const StateCase cases[] = {{0, 0, 10},   {0, 100, 10}, {0, 199, 10}, {0, 200, 20}, {0, 250, 20},
                               {0, 1e9, 30}, {1, 100, -1}, {2, 100, -1}, {-1, 100, -1}};
    for (const StateCase& test : cases) {
        const TrackPoint* state = story.stateAt(test.player, test.atMs);
        if (test.heading < 0) {
            EXPECT_EQ(state, nullptr) << test.player << " at " << test.atMs;
        } else {
            ASSERT_NE(state, nullptr) << test.player << " at " << test.atMs;
            EXPECT_EQ(state->heading, test.heading) << test.player << " at " << test.atMs;
        }
    }
}

}  // namespace
}  // namespace sim

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Fonts need a GUI application; no display is needed for pictures drawn into images.
    std::vector<char*> arguments(argv, argv + argc);
    // Arrays and not string literals, because Qt takes the arguments as char*, through which a
    // literal could not be passed.
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    arguments.push_back(platform);
    arguments.push_back(offscreen);
    // QGuiApplication takes the count by reference and keeps using it and the arguments as long as
    // it lives. Both are therefore declared before it here, so they outlast it, and the vector
    // must not grow afterwards.
    int count = static_cast<int>(arguments.size());
    QGuiApplication app(count, arguments.data());
    return RUN_ALL_TESTS();
}
