#pragma once

#include <QVector3D>

// A talking peer's last world position and how far its voice carries.
struct PeerPosition {
    QVector3D position;
    float voiceScale = 0.35f;  // level * 1.7 + 0.35
};
