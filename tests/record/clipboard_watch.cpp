// Watches the X clipboard the way the plugin does, through Qt's change signal, for a while and
// prints "ready" once it watches, then one line per change seen: "<ms since start> <text>".
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: clipboard_watch MILLISECONDS\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::dataChanged, [&] {
        std::printf("%lld %s\n", static_cast<long long>(clock.elapsed()),
                    clipboard->text(QClipboard::Clipboard).toUtf8().constData());
        std::fflush(stdout);
    });
    QTimer::singleShot(std::atoi(argv[1]), &app, &QCoreApplication::quit);
    QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return app.exec();
}
