#pragma once

#include <QString>

#include <functional>

// What the audio test runs on: the chosen microphone through the same
// processing as a call, its level, and in listen mode the sound played back
// on the chosen output.
class AudioTestEngine {
public:
    enum class Mode { microphone, listen };

    virtual ~AudioTestEngine() = default;
    // Opens the devices ("default": the system's); false with `error` set,
    // and nothing left open, when it cannot.
    virtual bool start(Mode mode, const QString& inputId, const QString& outputId, QString* error) = 0;
    virtual void stop() = 0;
    // The level (0 to 1, as the test shows it), every 150 ms while running.
    virtual void setLevelListener(std::function<void(double)> listener) = 0;
};
