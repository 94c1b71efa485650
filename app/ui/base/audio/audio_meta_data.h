#pragma once

#include <QString>

// The player's state as its card draws it.
struct AudioMetaData {
    static constexpr const char* kOnHold = "ONHOLD";  // the audio is not ready yet
    static constexpr const char* kReady = "READY";    // ready, or played to the end
    static constexpr const char* kPlay = "PLAY";
    static constexpr const char* kPause = "PAUSE";

    double total = 0;  // seconds, as the list gives them; 0 until the audio is ready
    QString status = QString::fromLatin1(kOnHold);
    double progress = 0;  // percent of the duration, 0 to 100
    qint64 positionMs = 0;  // the last position reported

    bool operator==(const AudioMetaData&) const = default;
};
