#pragma once
// Where the game's players meet: the dedicated channel's path and password. Build-time
// defaults, overridden by VALDRA_CHANNEL_PATH ("/"-separated names) and
// VALDRA_CHANNEL_PASSWORD in the environment.

#include <QByteArray>
#include <QList>

QList<QByteArray> channelPath();
QByteArray channelPassword();
