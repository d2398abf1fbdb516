// The session page: every text escaped, nothing fetched from elsewhere, the pictures inside it,
// and in a real headless Chromium every picture and sound loads and nothing goes wrong; a page
// missing a file or with a failing script is caught by tools/check_page.sh, named.

#include "report/page_content.h"
#include "report/session_page.h"
#include "report/session_renderer.h"
#include "report/traffic_chart.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <vector>

namespace sim {
namespace {

// After toHtmlEscaped() this reads &lt;script&gt;alert(1)&lt;/script&gt; &amp;&quot;'. Qt leaves
// the apostrophe as it is, which is why the expected titles and headings below end on a bare one.
const QString kHostileName = "<script>alert(1)</script> &\"'";
// Unescaped, this would add a picture that fails to load and an error on the console.
const QString kHostileDescription = "<img src=nowhere.png onerror=console.error('injected')> & more";
// The &amp; is there on purpose: escaped once it has to become &amp;amp;, so a page that takes the
// text for markup already escaped is noticed too.
const QString kHostileListener = "<b>bravo</b> &amp; 'co'";
// A file name that Linux allows, yet its quotes could end an HTML attribute and its # and ? could
// cut a URL short. SetUp writes a real sound under this name, so the browser finds it only if the
// page encodes the name correctly.
const QString kHostileWav = "it's \"b\" & #1?.wav";
// Each picture is one flat colour, different from the other's, so finding that colour in a
// screenshot shows that this very picture was drawn.
const QColor kMapColour(200, 40, 160);
const QColor kTimelineColour(30, 150, 90);

// 16-bit stereo PCM at 48 kHz: a 440 Hz tone on both sides.
void writeTone(const QString& path, double seconds) {
    // The cast drops any part of a frame left over. At 48 kHz, 0.5 s gives 24000 frames, which
    // become 48000 floats because each frame holds a left and a right sample.
    const int frames = static_cast<int>(seconds * SessionRenderer::kRate);
    std::vector<float> stereo;
    for (int frame = 0; frame < frames; ++frame) {
        // The peak of 0.25 stays well inside the range from -1 to 1, so the tone does not clip
        // when it is turned into 16-bit samples.
        const float sample = static_cast<float>(0.25 * std::sin(2 * M_PI * 440 * frame / SessionRenderer::kRate));
        stereo.insert(stereo.end(), {sample, sample});
    }
    // A failed ASSERT leaves only this helper, and SetUp goes on with its next line. GoogleTest
    // still skips the test's body, because a fatal failure was recorded during SetUp.
    ASSERT_TRUE(SessionRenderer::writeWave(path, stereo)) << path.toStdString();
}

void writePicture(const QString& path, const QColor& colour) {
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

// The content most tests start from, a fresh copy at each call, so a test may change its own. It
// does not set passed, and MarksEveryExpectationAndCountsThem relies on the verdict being FAILED
// until it sets that itself.
PageContent sampleContent() {
    PageContent content;
    content.scenarioName = kHostileName;
    content.description = kHostileDescription;
    content.pluginText = "Valdra radio 1.4.0, plugin interface 26";
    content.pluginApi = 26;
    content.seedText = "network seed 1";
    content.atText = "map at 15.5 s";
    content.listeners = {{"alpha", "alpha.wav"}, {kHostileListener, kHostileWav}};
    // Two met and one failed, the failed one at index 1, where a later test erases it. Its player
    // is made of a quote, an ampersand and an apostrophe, so the table's cells are tested for
    // escaping as well.
    content.expectations = {
        {1500, "alpha", "alpha hears bravo in 3D", "alpha hears bravo in 3D at (0, 2, 0)", true},
        {2500, "\"&'", "bravo does not hear alpha", "bravo hears alpha over the short-range radio", false},
        {4000, "alpha", "alpha's microphone is closed", "alpha's microphone is closed", true},
    };
    // One entry for each whole second from 0. The zero at second 2 is there to show that an empty
    // second draws no bar but keeps its place on the axis.
    content.commandsPerSecond = {12, 30, 0, 6};
    // Higher than the largest entry above, 30, since the busiest second need not begin on a whole
    // one: the traffic line below has it start at 0.700 s. The chart's scale has to reach above
    // 34, not just above 30.
    content.busiestSecond = 34;
    content.trafficLines = QStringList{"alpha      40 commands, 900 bytes; busiest second 34 commands from 0.700 s",
                                       "<b>bravo</b> no commands"};
    content.lagLines = QStringList{"Scheduled events max 0.8 ms (p99 0.5 ms, 120 events)."};
    content.memoryLines = QStringList{"alpha 12.3 MB -> 12.5 MB", "bravo 12.1 MB -> 12.2 MB"};
    return content;
}

// An exitCode of -1 means that the script did not end normally. The tests expect 0, 1 or 2, so a
// crash can never pass for one of the script's own answers.
struct CheckResult {
    int exitCode = -1;
    QString errors;
};

class SessionPageTest : public ::testing::Test {
protected:
    // Puts every file that sampleContent() names into the folder. Tests about missing files remove
    // some of them afterwards, and must do so before they build the page, since the pictures are
    // read while the HTML is made.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        writePicture(path("map.png"), kMapColour);
        writePicture(path("timeline.png"), kTimelineColour);
        writeTone(path("alpha.wav"), 0.5);
        writeTone(path(kHostileWav), 0.5);
    }

    QString path(const QString& file) const { return QDir(dir_.path()).filePath(file); }

    // EXPECT does not stop the test, so the path is returned even when writing failed, and the
    // check that follows then fails as well.
    QString writePage(const PageContent& content = sampleContent()) {
        QString error;
        EXPECT_TRUE(SessionPage::write(content, dir_.path(), &error)) << error.toStdString();
        return path("index.html");
    }

    // Runs the check to its end and hands back its exit code and what it wrote to standard error;
    // its standard output is not looked at. The environment is a parameter so that one test can
    // point the script to another browser without changing this process's own variables.
    static CheckResult checkPage(const QStringList& arguments,
                                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        QProcess check;
        check.setProcessEnvironment(environment);
        check.start(CHECK_PAGE, arguments);
        // Three minutes, far longer than a page should take, so that a slow machine does not fail
        // the test while a hanging browser still ends it.
        EXPECT_TRUE(check.waitForFinished(180000)) << "check_page.sh did not finish";
        return {check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1,
                QString::fromUtf8(check.readAllStandardError())};
    }

    // GoogleTest builds a new fixture for each test and QTemporaryDir deletes its folder when
    // destroyed, so no test sees files that another one removed or rewrote.
    QTemporaryDir dir_;
};

// Looks at every second pixel of every second row, which is a quarter of them. An area of at least
// 2 by 2 pixels always holds one of these, but a line one pixel wide can slip through. The
// tolerance of 3 per channel allows for small shifts in the browser's colours.
bool hasColour(const QImage& image, const QColor& colour) {
    const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor pixel = image.pixelColor(x, y);
            if (near(pixel.red(), colour.red()) && near(pixel.green(), colour.green()) &&
                near(pixel.blue(), colour.blue())) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(SessionPageTest, LoadsEveryPictureAndSoundInChromium) {
    const QString page = writePage();
    const QString screenshot = path("page.png");
    const CheckResult result = checkPage({page, screenshot});
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    // Success has to be silent as well: an exit code of 0 with any message on standard error still
    // fails here.
    EXPECT_EQ(result.errors, QString());
    const QImage shot(screenshot);
    ASSERT_FALSE(shot.isNull()) << "no PNG at " << screenshot.toStdString();
    // The colours below are looked for within this area only, so a picture or chart that moved
    // below row 2400 would count as not drawn.
    EXPECT_EQ(shot.size(), QSize(1280, 2400));
    // The embedded pictures were drawn, not only counted as loaded, and so was the traffic's chart.
    EXPECT_TRUE(hasColour(shot, kMapColour));
    EXPECT_TRUE(hasColour(shot, kTimelineColour));
    EXPECT_TRUE(hasColour(shot, QColor(TrafficChart::kBarColour)));
    EXPECT_TRUE(hasColour(shot, QColor(TrafficChart::kBusiestColour)));
}

TEST_F(SessionPageTest, MissingFilesFailTheCheckByName) {
    ASSERT_TRUE(QFile::remove(path("alpha.wav")));
    ASSERT_TRUE(QFile::remove(path("timeline.png")));
    // Writing has to succeed although two files are gone. The page then still refers to them by
    // name, and so it is the browser that finds them missing.
    const QString page = writePage();
    const CheckResult result = checkPage({page});
    EXPECT_EQ(result.exitCode, 1) << result.errors.toStdString();
    const QStringList lines = result.errors.split('\n', Qt::SkipEmptyParts);
    // One line for each missing file and no more, so the map and the other sound, which are still
    // there, must not be reported.
    EXPECT_EQ(lines.size(), 2) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains("alpha.wav did not load")) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains("timeline.png did not load")) << result.errors.toStdString();
}

TEST_F(SessionPageTest, ScriptFaultsFailTheCheck) {
    struct Case {
        const char* script;
        bool keepPolicy;  // false: the page's security policy taken out, so that the script runs
        // The start of the message expected on standard error. The last case quotes only the
        // opening words of Chromium's own message.
        const char* told;
    };
    const Case cases[] = {
        {"console.error('page fault')", false, "console: \"page fault\""},
        {"throw new Error('thrown fault')", false, "console: \"Uncaught Error: thrown fault\""},
        {"alert('injected')", true, "console: \"Executing inline script violates"},
    };
    const QRegularExpression policy("<meta http-equiv=\"Content-Security-Policy\"[^>]*>");
    for (const Case& row : cases) {
        QString html = SessionPage::html(sampleContent(), dir_.path());
        // Without exactly one match the removal below would do nothing or too much, and the first
        // two scripts would be stopped by the policy instead of failing in their own way.
        ASSERT_EQ(html.count(policy), 1);
        if (!row.keepPolicy) {
            html.remove(policy);
        }
        // Placed last in the body, so the page's own content is already parsed when the script
        // runs.
        html.replace("</body>", QString("<script>%1</script>\n</body>").arg(row.script));
        // Written beside the pictures and sounds, so that relative links still resolve and the
        // added script is the only thing wrong with the page.
        QFile file(path("faulty.html"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(html.toUtf8());
        // Closing flushes the text to disk. The browser is another process and would otherwise
        // read a file that is empty or cut short.
        file.close();
        const CheckResult result = checkPage({file.fileName()});
        EXPECT_EQ(result.exitCode, 1) << row.script;
        EXPECT_TRUE(result.errors.contains(row.told)) << row.script << ": " << result.errors.toStdString();
        // A single line, so the script's fault is told once and brings no further complaints with
        // it.
        EXPECT_EQ(result.errors.count('\n'), 1) << result.errors.toStdString();
    }
}

TEST_F(SessionPageTest, CheckFailsCleanlyWithoutChromium) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A path inside the temporary folder where nothing was ever written, so it cannot exist on any
    // machine.
    environment.insert("CHROMIUM", path("no-such-chromium"));
    const CheckResult result = checkPage({writePage()}, environment);
    // 2 tells a check that could not run from 1, which the tests above expect for a page that has
    // faults.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.errors.count('\n'), 1) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains("no-such-chromium")) << result.errors.toStdString();
}

TEST_F(SessionPageTest, EscapesEveryText) {
    const QString html = SessionPage::html(sampleContent(), dir_.path());
    for (const QString& text : {kHostileName, kHostileDescription, kHostileListener, kHostileWav, QString("\"&'")}) {
        // Qt's own escaping serves as the reference, and a text escaped twice would not match it.
        // The exact strings below are written out by hand, so the test does not rest on that
        // function alone.
        EXPECT_TRUE(html.contains(text.toHtmlEscaped())) << text.toStdString();
    }
    EXPECT_TRUE(html.contains("<title>&lt;script&gt;alert(1)&lt;/script&gt; &amp;&quot;'"));
    EXPECT_TRUE(html.contains("<h1>&lt;script&gt;alert(1)&lt;/script&gt; &amp;&quot;'</h1>"));
    EXPECT_FALSE(html.contains("alert(1)</script>"));
    EXPECT_FALSE(html.contains("<b>bravo"));
    EXPECT_FALSE(html.contains("<img src=nowhere"));
    EXPECT_EQ(html.count("<script"), 1);  // the load check alone
    // The map and the timeline. The image tag in the hostile description would make a third if it
    // were not escaped.
    EXPECT_EQ(html.count("<img "), 2);
    // The file's name as a URL: nothing in it ends the attribute or starts a fragment or query.
    EXPECT_TRUE(html.contains("src=\"it%27s%20%22b%22%20%26%20%231%3F.wav\""));
}

TEST_F(SessionPageTest, CarriesThePicturesAndFetchesNothing) {
    const QString html = SessionPage::html(sampleContent(), dir_.path());
    // Not even a namespace may be written out as a web address: an svg element placed directly in
    // HTML needs no xmlns, so the chart can do without one.
    EXPECT_FALSE(html.contains("http://", Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains("https://", Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains("<link", Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains("@import", Qt::CaseInsensitive));
    // Everything is forbidden first, then pictures from data: or the page's own place and sounds
    // from its own place are allowed. The page's style is allowed by its hash, so changed style
    // text needs a new hash or the browser ignores it.
    EXPECT_TRUE(
        html.contains("content=\"default-src 'none'; img-src data: 'self'; media-src 'self'; style-src 'sha256-"));
    // Captures the base64 data and then the name in data-file, through which the loop finds the
    // file on disk and compares the two byte for byte.
    const QRegularExpression picture(
        "<img src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\"[^>]* data-file=\"([^\"]+)\"");
    int pictures = 0;
    for (auto match = picture.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        QFile file(path(found.captured(2)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << found.captured(2).toStdString();
        EXPECT_EQ(QByteArray::fromBase64(found.captured(1).toLatin1()), file.readAll())
            << found.captured(2).toStdString();
        ++pictures;
    }
    // Without this the test would pass on a page with no embedded picture at all, as the loop
    // would never run.
    EXPECT_EQ(pictures, 2);
    EXPECT_TRUE(html.contains("<audio controls preload=\"metadata\" src=\"alpha.wav\""));
    EXPECT_EQ(html.count("<audio "), 2);
}

TEST_F(SessionPageTest, MissingPictureStaysALinkToItsFile) {
    ASSERT_TRUE(QFile::remove(path("map.png")));
    const QString html = SessionPage::html(sampleContent(), dir_.path());
    EXPECT_TRUE(html.contains("<img src=\"map.png\""));
    // The timeline is still embedded: one missing picture must not turn the other into a link.
    EXPECT_EQ(html.count("src=\"data:image/png;base64,"), 1);
}

TEST_F(SessionPageTest, MarksEveryExpectationAndCountsThem) {
    PageContent content = sampleContent();
    const QString failing = SessionPage::html(content, dir_.path());
    EXPECT_TRUE(failing.contains("Expectations: 2 met, 1 failed"));
    EXPECT_EQ(failing.count("<tr class=\"met\">"), 2);
    EXPECT_EQ(failing.count("<tr class=\"failed\">"), 1);
    EXPECT_EQ(failing.count("<td class=\"mark\">met</td>"), 2);
    EXPECT_EQ(failing.count("<td class=\"mark\">FAILED</td>"), 1);
    // 2500 ms is shown as seconds with three decimals. The whole run of cells is compared, which
    // fixes their order too: time, player, what was expected, what happened.
    EXPECT_TRUE(
        failing.contains("<td class=\"at\">2.500 s</td><td>&quot;&amp;'</td><td>bravo does not hear alpha</td>"
                         "<td>bravo hears alpha over the short-range radio</td>"));
    EXPECT_TRUE(failing.contains("<p class=\"verdict failed\">Result: FAILED</p>"));
    EXPECT_FALSE(failing.contains("Result: passed"));

    // The verdict and the list are changed together, since a session that passed has no failed
    // expectation. The test therefore does not show which of the two the verdict follows.
    content.passed = true;
    content.expectations.erase(content.expectations.begin() + 1);
    const QString passing = SessionPage::html(content, dir_.path());
    EXPECT_TRUE(passing.contains("Expectations: 2 met, 0 failed"));
    // Counted over the whole page, so neither a row's mark nor the verdict may still say it.
    EXPECT_EQ(passing.count("FAILED"), 0);
    EXPECT_TRUE(passing.contains("<p class=\"verdict passed\">Result: passed</p>"));
}

TEST_F(SessionPageTest, ShowsTheFactsAndFigures) {
    // Among the texts below, the memory line shows that an arrow written as -> is escaped in the
    // lists too and arrives as -&gt;.
    const QString html = SessionPage::html(sampleContent(), dir_.path());
    for (const char* text :
         {"<li>Valdra radio 1.4.0, plugin interface 26</li>", "<li>network seed 1</li>",
          "<figcaption>map at 15.5 s</figcaption>", "<li>Scheduled events max 0.8 ms (p99 0.5 ms, 120 events).</li>",
          "<li>alpha 12.3 MB -&gt; 12.5 MB</li>", "<figcaption>alpha</figcaption>"}) {
        EXPECT_TRUE(html.contains(text)) << text;
    }
}

// A bar for each second with commands, as high as its share of the scale, which ends on a
// round number above the busiest second; that second's line across them.
TEST_F(SessionPageTest, ChartsTheCommandsOfEachSecond) {
    const QString html = SessionPage::html(sampleContent(), dir_.path());
    EXPECT_EQ(html.count("<svg class=\"traffic\""), 1);
    EXPECT_TRUE(html.contains("<h2>Traffic through the server</h2>\n<figure>\n<svg class=\"traffic\""));
    // The captures are the bar's left edge, its height, its second and its commands. The fill
    // colour is part of the pattern, so rectangles in another colour are not taken for bars.
    const QRegularExpression bar(QString("<rect x=\"([0-9.]+)\" y=\"[0-9.]+\" width=\"[0-9.]+\" height=\"([0-9.]+)\" "
                                         "fill=\"%1\" data-second=\"(\\d+)\" data-commands=\"(\\d+)\"/>")
                                     .arg(TrafficChart::kBarColour));
    std::vector<int> seconds;
    std::vector<int> commands;
    std::vector<double> heights;
    std::vector<double> lefts;
    for (auto match = bar.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        lefts.push_back(found.captured(1).toDouble());
        heights.push_back(found.captured(2).toDouble());
        seconds.push_back(found.captured(3).toInt());
        commands.push_back(found.captured(4).toInt());
    }
    EXPECT_EQ(seconds, (std::vector<int>{0, 1, 3}));  // the empty second draws no bar
    EXPECT_EQ(commands, (std::vector<int>{12, 30, 6}));
    ASSERT_EQ(heights.size(), 3u);
    // Ratios rather than pixels, so the chart may change its size: 30 commands against 12 must
    // give a bar 2.5 times as high, and 6 against 12 one half as high. The tolerance allows for
    // coordinates rounded when they were printed.
    EXPECT_NEAR(heights[1] / heights[0], 30.0 / 12, 0.02);
    EXPECT_NEAR(heights[2] / heights[0], 6.0 / 12, 0.02);
    // The bars found are those of seconds 0, 1 and 3. From the second bar to the third is
    // therefore two steps, twice the distance from the first to the second.
    EXPECT_NEAR(lefts[2] - lefts[1], 2 * (lefts[1] - lefts[0]), 0.2);
    EXPECT_TRUE(html.contains(">50</text>"));  // the scale's top, above 34
    EXPECT_TRUE(html.contains(">busiest second: 34 commands</text>"));
    EXPECT_TRUE(html.contains(QString("stroke=\"%1\"").arg(TrafficChart::kBusiestColour)));
    EXPECT_TRUE(html.contains("<li>alpha      40 commands, 900 bytes; busiest second 34 commands from 0.700 s</li>"));
    EXPECT_TRUE(html.contains("<li>&lt;b&gt;bravo&lt;/b&gt; no commands</li>"));
}

struct ModuleCase {
    int api;
    const char* title;   // the page's whole title
    const char* module;  // the line under the heading; nullptr: none
};

TEST_F(SessionPageTest, NamesTheModuleThatPlayedInItsHead) {
    // The scenario's name is hostile here as well, so title and heading are compared in their
    // escaped form.
    const QString name = kHostileName.toHtmlEscaped();
    const ModuleCase cases[] = {
        {26, ", plugin interface 26 - valdra-sim session", "<p class=\"module\">Module: plugin interface 26</p>"},
        {8, ", plugin interface 8 - valdra-sim session", "<p class=\"module\">Module: plugin interface 8</p>"},
        {0, " - valdra-sim session", nullptr},  // no module loaded: nothing named
    };
    for (const ModuleCase& row : cases) {
        SCOPED_TRACE(row.api);
        PageContent content = sampleContent();
        content.pluginApi = row.api;
        const QString html = SessionPage::html(content, dir_.path());
        EXPECT_EQ(html.count("<title>"), 1);
        EXPECT_TRUE(html.contains("<title>" + name + row.title + "</title>")) << html.toStdString();
        // Right under the scenario's name, before anything else of the page.
        const QString heading = "<h1>" + name + "</h1>\n";
        if (row.module != nullptr) {
            // The description's opening tag is part of the match, so nothing can stand between the
            // module's line and the description.
            EXPECT_TRUE(html.contains(heading + row.module + "\n<p class=\"description\">")) << html.toStdString();
        } else {
            EXPECT_TRUE(html.contains(heading + "<p class=\"description\">")) << html.toStdString();
            EXPECT_FALSE(html.contains("Module:"));
        }
        EXPECT_EQ(html.count("class=\"module\""), row.module != nullptr ? 1 : 0);
    }
}

// The page as headless Chromium lays it out in a window of this width, with a script of the
// test's own (the page's security policy taken out so that it runs) that writes onto <html>,
// as data-at-lines, how many lines each cell of the expectations' time column takes.
QString timeColumnLines(const QString& html, const QString& folder, int windowWidth) {
    const QString page = QDir(folder).filePath("measured.html");
    QFile file(page);
    // Failures come back as plain text instead of the line counts. The caller accepts nothing but
    // two numbers and prints whatever else it gets, so the reason shows up in the test's output.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return "cannot write " + page;
    }
    QString measured = html;
    measured.remove(QRegularExpression("<meta http-equiv=\"Content-Security-Policy\"[^>]*>"));
    // A range around a cell's contents yields one rectangle for each line its text takes. Two
    // cells that do not wrap give "1 1", and a first cell broken after its number gives "2 1".
    measured.replace("</body>",
                     "<script>document.documentElement.dataset.atLines = [...document.querySelectorAll('td.at')]"
                     ".map(cell => { const range = document.createRange(); range.selectNodeContents(cell); "
                     "return range.getClientRects().length; }).join(' ');</script>\n</body>");
    file.write(measured.toUtf8());
    file.close();
    // The profile lies in the test's folder, so the user's own is neither read nor changed.
    // --dump-dom prints the document after its scripts have run, which is how the attribute set by
    // the script gets back here.
    QStringList flags{"--headless",
                      "--disable-gpu",
                      "--no-first-run",
                      "--user-data-dir=" + QDir(folder).filePath("profile"),
                      QString("--window-size=%1,900").arg(windowWidth),
                      "--virtual-time-budget=5000",
                      "--dump-dom",
                      QUrl::fromLocalFile(page).toString()};
    // As tools/check_page.sh: Chromium's sandbox refuses to run as root, and only there is it left out.
    if (geteuid() == 0) {
        flags.prepend("--no-sandbox");
    }
    QProcess browser;
    // The same variable that CheckFailsCleanlyWithoutChromium sets picks the browser; without it,
    // chromium is looked up on the PATH.
    browser.start(qEnvironmentVariable("CHROMIUM", "chromium"), flags);
    if (!browser.waitForFinished(60000) || browser.exitCode() != 0) {
        return "chromium failed: " + QString::fromUtf8(browser.readAllStandardError());
    }
    const QRegularExpressionMatch lines = QRegularExpression("<html[^>]* data-at-lines=\"([^\"]*)\"")
                                              .match(QString::fromUtf8(browser.readAllStandardOutput()));
    return lines.hasMatch() ? lines.captured(1) : "no data-at-lines on the page";
}

struct TimeColumnCase {
    const char* name;
    bool keepRule;  // false: the page's rule that keeps the time column on one line taken out
    bool oneLineEach;
};

// In a narrow window beside long texts, each time stays on one line; without the page's rule
// the same cells break between the number and its unit, so the measure sees a wrap.
TEST_F(SessionPageTest, TheTimeColumnNeverWrapsItsNumbers) {
    PageContent content = sampleContent();
    const QString longText =
        "bravo hears alpha over the short-range radio with a volume of about 0.8, distorted, and the hiss of "
        "the long-range radio at about 0.31 while charlie keys the short-range radio";
    content.expectations = {{11500, "alpha", longText, longText, true}, {2500, "bravo", longText, longText, false}};
    const QString html = SessionPage::html(content, dir_.path());
    // The second case works by replacing exactly this text. If the style were worded differently
    // the replacement would do nothing, and both cases would measure the same page.
    ASSERT_TRUE(html.contains("td.at, td.mark { white-space: nowrap; }"));
    const TimeColumnCase cases[] = {{"as the page is", true, true}, {"without its rule", false, false}};
    for (const TimeColumnCase& row : cases) {
        SCOPED_TRACE(row.name);
        QString page = html;
        if (!row.keepRule) {
            // Only the time cells lose the rule. The marks keep it, so the two pages differ in
            // nothing else.
            page.replace("td.at, td.mark { white-space: nowrap; }", "td.mark { white-space: nowrap; }");
        }
        const QString lines = timeColumnLines(page, dir_.path(), 480);
        // One number for each of the two expectations. This also rejects the error texts of
        // timeColumnLines, which would otherwise pass for "not 1 1" in the second case.
        ASSERT_TRUE(QRegularExpression("^\\d+ \\d+$").match(lines).hasMatch()) << lines.toStdString();
        EXPECT_EQ(lines == "1 1", row.oneLineEach) << lines.toStdString();
    }
}

TEST_F(SessionPageTest, WriteTellsWhyItCannot) {
    QString error;
    // Not even its parent folders exist. The last check makes sure that a failed write leaves no
    // index.html there.
    const QString missing = path("no/such/folder");
    EXPECT_FALSE(SessionPage::write(sampleContent(), missing, &error));
    EXPECT_TRUE(error.contains(missing + "/index.html")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missing + "/index.html"));
}

}  // namespace
}  // namespace sim
