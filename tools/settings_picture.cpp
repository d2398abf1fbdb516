// The settings window's picture for the README, rendered by tools/render_settings_window.sh:
//   valdra_settings_picture linux OUT.png      the Linux module's window, on the X display
//   valdra_settings_picture convert IN OUT.png  a picture to PNG (the Windows one comes as BMP)
// The module is loaded as the client loads it, with a settings file of a squad leader on two
// nets, and its window opened through ts3plugin_configure.

#include "api26/plugin_exports.h"
#include "player/client/plugin_library26.h"
#include "player/client/sim_client.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

const char kSettings[] =
    "channelPath=PvP_VYN/RT\n"
    "channelPassword=the-password-of-your-server\n"
    "longRadioEar=left\n"
    "longRadioVolume=100\n"
    "shortRadioEar=right\n"
    "shortRadioVolume=80\n";

int renderLinux(const char* out) {
    QTemporaryDir config;
    QDir(config.path()).mkpath(QStringLiteral("valdra_radio"));
    QFile file(config.filePath(QStringLiteral("valdra_radio/settings.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(kSettings) < 0) {
        return 1;
    }
    file.close();
    sim::SimClient client;
    client.configPath = config.path().toStdString();
    client.setStatus(1, 4);
    client.addClient(1, client.addChannel({"Lobby"}));
    sim::PluginLibrary26 module(VALDRA_MODULE26_PATH);
    void* handle = dlopen(VALDRA_MODULE26_PATH, RTLD_NOW | RTLD_NOLOAD);
    auto configure =
        handle != nullptr ? reinterpret_cast<valdra26::ConfigureFn>(dlsym(handle, "ts3plugin_configure")) : nullptr;
    if (!module.loaded() || configure == nullptr) {
        std::fprintf(stderr, "cannot load %s\n", VALDRA_MODULE26_PATH);
        return 1;
    }
    module.setFunctionPointers(client.functions26());
    module.init();
    QWidget clientWindow;
    configure(nullptr, &clientWindow);
    QWidget* shown = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == QLatin1String("Valdra radio settings")) {
            shown = widget;
        }
    }
    if (shown == nullptr) {
        std::fprintf(stderr, "no settings window\n");
        return 1;
    }
    shown->adjustSize();
    QTest::qWait(200);
    const bool saved = shown->grab().save(QString::fromLocal8Bit(out), "PNG");
    module.shutdown();
    dlclose(handle);
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "linux") == 0) {
        QApplication app(argc, argv);
        return renderLinux(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "convert") == 0) {
        const QImage picture(QString::fromLocal8Bit(argv[2]));
        return !picture.isNull() && picture.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s linux OUT.png | convert IN OUT.png\n", argv[0]);
    return 2;
}
