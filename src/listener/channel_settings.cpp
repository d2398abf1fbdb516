#include "listener/channel_settings.h"

#include <QtGlobal>

QList<QByteArray> channelPath() {
    const QByteArray text =
        qEnvironmentVariableIsSet("VALDRA_CHANNEL_PATH") ? qgetenv("VALDRA_CHANNEL_PATH") : VALDRA_CHANNEL_PATH_DEFAULT;
    QList<QByteArray> names;
    for (const QByteArray& name : text.split('/')) {
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    return names;
}

QByteArray channelPassword() {
    return qEnvironmentVariableIsSet("VALDRA_CHANNEL_PASSWORD") ? qgetenv("VALDRA_CHANNEL_PASSWORD")
                                                                : QByteArray(VALDRA_CHANNEL_PASSWORD_DEFAULT);
}
