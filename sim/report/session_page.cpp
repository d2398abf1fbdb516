/*
 * Turns a PageContent into one HTML document and saves it as index.html. SessionPage::html() joins
 * the fragments in page order, and the helpers before it each build a piece as a plain string and
 * share no changing state. Text from the content goes through escaped(), and file names used as
 * links through relativeUrl(), before they meet the markup. The style and the load check are both
 * inserted word for word and hashed into the page's security policy, so the two uses have to stay
 * identical. The pictures are read while the page is built, so they must be in the folder by then.
 */
#include "report/session_page.h"

#include "common/number_text.h"
#include "report/traffic_chart.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QUrl>

namespace sim {

namespace {

// The browser hashes everything between the style tags, the newline after the opening quote
// included, and compares it with the hash in the policy. headHtml() therefore inserts this text
// with nothing around it: one added space there and the browser would ignore the whole style.
constexpr char kStyle[] = R"css(
body { font-family: "DejaVu Sans", sans-serif; margin: 2em auto; max-width: 1200px; padding: 0 1em; color: #222; }
h1 { margin-bottom: 0.2em; }
.module { margin-top: 0; font-size: 1.2em; font-weight: bold; color: #2c4a6e; }
.description { font-size: 1.1em; color: #444; }
.facts { color: #555; padding: 0; list-style: none; }
.verdict { display: inline-block; padding: 0.3em 0.8em; border-radius: 4px; font-weight: bold; }
.passed { background: #e3f4e8; color: #1b6e34; }
.failed { background: #fde7e5; color: #a8201a; }
figure { margin: 1em 0; }
figure img { max-width: 100%; border: 1px solid #ccc; }
.listener { display: flex; align-items: center; gap: 1em; margin: 0.4em 0; }
.listener figcaption { min-width: 10em; font-weight: bold; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #ccc; padding: 0.3em 0.5em; text-align: left; vertical-align: top; }
th { background: #f2f2f2; }
td.at, td.mark { white-space: nowrap; }
td.mark { font-weight: bold; }
tr.met td.mark { background: #e3f4e8; color: #1b6e34; }
tr.failed td.mark { background: #fde7e5; color: #a8201a; }
svg.traffic { max-width: 100%; height: auto; }
)css";

// Marks on <html> how every picture and sound fared, for tools/check_page.sh to read from
// the DOM a headless browser dumps: the count it watched, and the files that failed or are
// still loading, each URI-encoded, separated by spaces.
constexpr char kLoadCheck[] = R"js(
(() => {
  const root = document.documentElement;
  const media = [...document.querySelectorAll('img, audio')];
  const waiting = media.slice();
  const failed = [];
  const name = e => e.dataset.file || e.tagName.toLowerCase() + ' ' + (media.indexOf(e) + 1);
  const names = list => list.map(e => encodeURIComponent(name(e))).join(' ');
  const show = () => {
    root.dataset.mediaFailed = names(failed);
    root.dataset.mediaWaiting = names(waiting);
  };
  const settle = (element, loaded) => {
    const index = waiting.indexOf(element);
    if (index < 0) return;
    waiting.splice(index, 1);
    if (!loaded) failed.push(element);
    show();
  };
  root.dataset.mediaCount = media.length;
  show();
  for (const element of media) {
    const image = element.tagName === 'IMG';
    const ready = () => image ? element.complete && element.naturalWidth > 0 : !element.error && element.readyState >= 1;
    element.addEventListener(image ? 'load' : 'loadedmetadata', () => settle(element, ready()));
    element.addEventListener('error', () => settle(element, false));
    if (image ? element.complete : element.error || element.readyState >= 1) settle(element, ready());
  }
})();
)js";

// Replaces angle brackets, ampersands and double quotes but leaves single quotes alone, so an
// attribute that takes an escaped value has to be written in double quotes.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A file beside the page as a relative URL: names may hold spaces, '#' or '?'.
QString relativeUrl(const QString& file) {
    // The slash is exempt from encoding, so a file in a subfolder keeps its path. "a b#1.wav"
    // becomes "a%20b%231.wav"; the result is plain ASCII, which is why Latin-1 is enough.
    return QString::fromLatin1(QUrl::toPercentEncoding(file, "/"));
}

// The picture inside the page; a missing one stays a link to its file, so that it shows as missing.
QString imageSource(const QString& dir, const QString& file) {
    QFile image(QDir(dir).filePath(file));
    if (!image.open(QIODevice::ReadOnly)) {
        return relativeUrl(file);
    }
    // Base64 uses only letters, digits, "+", "/" and "=", so the result can go into a
    // double-quoted attribute without escaping.
    const QByteArray bytes = image.readAll();
    const QString type = QMimeDatabase().mimeTypeForFileNameAndData(file, bytes).name();
    return "data:" + type + ";base64," + QString::fromLatin1(bytes.toBase64());
}

// The single quotes belong to the policy's syntax for a hash source. What follows the dash is the
// Base64 of the raw 32-byte digest, not of its hex text.
QString sourceHash(const char* source) {
    return "'sha256-" + QString::fromLatin1(QCryptographicHash::hash(source, QCryptographicHash::Sha256).toBase64()) +
           "'";
}

// The page's own style and load check run, nothing else does: text that slipped through
// unescaped stays inert and shows on the console, and nothing is fetched from elsewhere.
QString securityPolicy() {
    // The hashes cover whole style and script elements only. A style attribute or an inline event
    // handler added to a section would be blocked. Pictures need "data:" for the embedded form and
    // 'self' for the link that imageSource() falls back to.
    return QString("default-src 'none'; img-src data: 'self'; media-src 'self'; style-src %1; script-src %2")
        .arg(sourceHash(kStyle), sourceHash(kLoadCheck));
}

// "plugin interface 26": which module played, for the page's title and head. Empty when none did.
QString moduleText(const PageContent& content) {
    return content.pluginApi > 0 ? QString("plugin interface %1").arg(content.pluginApi) : QString();
}

// The policy stands before the style because a policy in a meta element governs only what comes
// after it. With interface 26 the title reads as the scenario's name, then ", plugin interface
// 26".
QString headHtml(const PageContent& content) {
    const QString module = moduleText(content);
    const QString title = module.isEmpty() ? content.scenarioName : content.scenarioName + ", " + module;
    // One arg() call with three values fills the places in a single pass. Chained calls would
    // search the inserted text again, so a scenario named "%3" would receive the style.
    return QString(
               "<head>\n<meta charset=\"utf-8\">\n<meta http-equiv=\"Content-Security-Policy\" content=\"%1\">\n"
               "<title>%2 - valdra-sim session</title>\n<style>%3</style>\n</head>\n")
        .arg(securityPolicy(), escaped(title), kStyle);
}

QString summaryHtml(const PageContent& content) {
    QString html = "<h1>" + escaped(content.scenarioName) + "</h1>\n";
    const QString module = moduleText(content);
    if (!module.isEmpty()) {
        html += "<p class=\"module\">Module: " + module + "</p>\n";
    }
    if (!content.description.isEmpty()) {
        html += "<p class=\"description\">" + escaped(content.description) + "</p>\n";
    }
    // The verdict comes from content.passed alone; it is not worked out from the expectations
    // counted further down the page.
    html += content.passed ? "<p class=\"verdict passed\">Result: passed</p>\n"
                           : "<p class=\"verdict failed\">Result: FAILED</p>\n";
    html += "<ul class=\"facts\">\n";
    // An empty text gets no list item, so a fact that is not known leaves no blank bullet.
    for (const QString& fact : {content.pluginText, content.wineText, content.seedText}) {
        if (!fact.isEmpty()) {
            html += "<li>" + escaped(fact) + "</li>\n";
        }
    }
    return html + "</ul>\n";
}

// data-file carries the plain file name for the load check. The src of an embedded picture is a
// long data URI, and without data-file the check could report it only by its tag and number.
QString pictureHtml(const QString& dir, const QString& file, const QString& alt, const QString& caption) {
    QString html = QString("<figure>\n<img src=\"%1\" alt=\"%2\" data-file=\"%3\">\n")
                       .arg(imageSource(dir, file), escaped(alt), escaped(file));
    if (!caption.isEmpty()) {
        html += "<figcaption>" + escaped(caption) + "</figcaption>\n";
    }
    return html + "</figure>\n";
}

// The timeline passes a null caption, so pictureHtml() leaves its figcaption out; the map is
// captioned with content.atText.
QString picturesHtml(const PageContent& content, const QString& dir) {
    return "<h2>Where the players went</h2>\n" +
           pictureHtml(dir, content.mapFile, "Map of the players' positions", content.atText) +
           "<h2>Who heard whom</h2>\n" +
           pictureHtml(dir, content.timelineFile, "Timeline of what each listener heard", QString());
}

QString listenersHtml(const PageContent& content) {
    QString html = "<h2>What each listener heard</h2>\n";
    if (content.listeners.empty()) {
        return html + "<p>No listener's audio was rendered.</p>\n";
    }
    for (const PageContent::Listener& listener : content.listeners) {
        const QString url = relativeUrl(listener.wavFile);
        // The encoded URL may hold sequences such as "%20", which a chained arg() would take for
        // place markers, so the three values go in together. preload="metadata" makes the browser
        // read the header without a click; the load check waits for exactly that and would
        // otherwise list the sound as still loading.
        html += QString(
                    "<figure class=\"listener\">\n<figcaption>%1</figcaption>\n"
                    "<audio controls preload=\"metadata\" src=\"%2\" data-file=\"%3\"></audio>\n"
                    "<a href=\"%2\">%3</a>\n</figure>\n")
                    .arg(escaped(listener.name), url, escaped(listener.wavFile));
    }
    return html;
}

// The class on the row picks the colours in kStyle. A met row colours only its mark, while a
// failed one is tinted across, because the bare .failed rule written for the verdict matches the
// row as well.
QString expectationRowHtml(const PageContent::Expectation& expectation) {
    return QString(
               "<tr class=\"%1\"><td class=\"at\">%2 s</td><td>%3</td><td>%4</td><td>%5</td>"
               "<td class=\"mark\">%6</td></tr>\n")
        .arg(expectation.met ? "met" : "failed", secondsText(expectation.atMs), escaped(expectation.player),
             escaped(expectation.expected), escaped(expectation.found), expectation.met ? "met" : "FAILED");
}

// Rows and the count of met expectations are gathered in one pass, and the failed ones are the
// rest: 5 expectations with 3 met give "3 met, 2 failed". The heading needs both numbers, so it is
// built after the loop.
QString expectationsHtml(const PageContent& content) {
    QString rows;
    int met = 0;
    for (const PageContent::Expectation& expectation : content.expectations) {
        met += expectation.met ? 1 : 0;
        rows += expectationRowHtml(expectation);
    }
    const int failed = static_cast<int>(content.expectations.size()) - met;
    QString html = QString("<h2>Expectations: %1 met, %2 failed</h2>\n").arg(met).arg(failed);
    // The heading stays even with nothing to list, reading "0 met, 0 failed", and a sentence takes
    // the table's place.
    if (content.expectations.empty()) {
        return html + "<p>The scenario expects nothing.</p>\n";
    }
    return html +
           "<table>\n<thead><tr><th>At</th><th>Player</th><th>Expected</th><th>Found</th><th>Result</th></tr></thead>\n"
           "<tbody>\n" +
           rows + "</tbody>\n</table>\n";
}

// The chart goes in as markup, not through escaped(), since escaping would show its source as
// text. The traffic lines are ordinary text and are escaped one by one.
QString trafficHtml(const PageContent& content) {
    QString html =
        "<h2>Traffic through the server</h2>\n<figure>\n" +
        TrafficChart::svg(content.commandsPerSecond, content.busiestSecond) +
        "<figcaption>Commands the server took in, a bar for each second from the start; the dashed line: "
        "the busiest second, the most in any window of 1 s wherever it starts</figcaption>\n</figure>\n<ul>\n";
    for (const QString& line : content.trafficLines) {
        html += "<li>" + escaped(line) + "</li>\n";
    }
    return html + "</ul>\n";
}

// Without panels the section vanishes, heading included, unlike the listeners and the
// expectations, which say that there is nothing to show.
QString infoPanelsHtml(const PageContent& content) {
    if (content.infoPanels.empty()) {
        return QString();
    }
    QString html = "<h2>Each player's info panel</h2>\n";
    for (const PageContent::InfoPanel& panel : content.infoPanels) {
        // The panel's lines are joined with newlines and set in a pre element, which keeps the
        // line breaks and spacing that normal HTML text would collapse.
        html += "<figure class=\"panel\">\n<figcaption>" + escaped(panel.player + ", " + panel.when) +
                "</figcaption>\n<pre>" +
                escaped(panel.lines.isEmpty() ? QString("(nothing shown)") : panel.lines.join("\n")) + "</pre>\n";
        if (!panel.footnote.isEmpty()) {
            html += "<p>" + escaped(panel.footnote) + "</p>\n";
        }
        html += "</figure>\n";
    }
    return html;
}

// Shared by the lag and memory sections; a list without lines leaves out its heading too.
QString figuresHtml(const QString& title, const QStringList& lines) {
    if (lines.isEmpty()) {
        return QString();
    }
    QString html = "<h2>" + escaped(title) + "</h2>\n<ul>\n";
    for (const QString& line : lines) {
        html += "<li>" + escaped(line) + "</li>\n";
    }
    return html + "</ul>\n";
}

}  // namespace

// The script comes last in the body because it collects the img and audio elements once, when it
// runs; those after it would not be counted. Like the style, it is inserted with nothing between
// it and its tags, so that its hash matches.
QString SessionPage::html(const PageContent& content, const QString& dir) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n" + headHtml(content) + "<body>\n" + summaryHtml(content) +
           picturesHtml(content, dir) + listenersHtml(content) + expectationsHtml(content) + infoPanelsHtml(content) +
           trafficHtml(content) + figuresHtml("Lag the simulator added", content.lagLines) +
           figuresHtml("Memory of the player processes", content.memoryLines) + "<script>" + kLoadCheck +
           "</script>\n</body>\n</html>\n";
}

bool SessionPage::write(const PageContent& content, const QString& dir, QString* error) {
    QSaveFile file(QDir(dir).filePath("index.html"));
    if (!file.open(QIODevice::WriteOnly) || file.write(html(content, dir).toUtf8()) < 0 || !file.commit()) {
        if (error != nullptr) {
            *error = QString("cannot write %1: %2").arg(file.fileName(), file.errorString());
        }
        return false;
    }
    return true;
}

}  // namespace sim
