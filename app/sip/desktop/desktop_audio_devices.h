#pragma once

#include "platform/core/audio_device.h"
#include "utils/rx/behavior_subject.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AudioDeviceEngine;
class Preferences;

// The microphone and audio output used for calls: the user's choice, kept
// across restarts, found again when the system renumbers the device (by its
// label), and applied to the media engine before every call, answer and
// audio test. A chosen device that is gone falls back to the system default.
// One instance for the process; everything runs on the UI event loop and
// no operation throws: failures are logged and the call goes on with the
// default device.
class DesktopAudioDevices {
public:
    static inline const QString kInputKey = QStringLiteral("desktop_audio_input_device");
    static inline const QString kOutputKey = QStringLiteral("desktop_audio_output_device");
    static inline const QString kLabelSuffix = QStringLiteral("_label");
    using Done = std::function<void()>;

    static DesktopAudioDevices& instance();
    // For tests: an engine and preferences of their own (no preferences: the
    // process's store, looked up at each use).
    DesktopAudioDevices(std::shared_ptr<AudioDeviceEngine> engine, std::shared_ptr<Preferences> preferences);
    ~DesktopAudioDevices();

    // The first time reads the saved choice and hooks device changes; every
    // time ends with refresh().
    void load(Done done = {});
    // Enumerates afresh and recomputes every list, name and selection.
    void refresh(Done done = {});
    // Chooses, saves and applies a device (none: the system default).
    void selectInput(const std::optional<QString>& id, Done done = {});
    void selectOutput(const std::optional<QString>& id, Done done = {});
    // load(), then applies the input, then the output.
    void applySaved(Done done = {});

    // The devices offered to the user (all but the "default" entry).
    BehaviorSubject<QList<AudioDevice>>& inputs() { return inputs_; }
    BehaviorSubject<QList<AudioDevice>>& outputs() { return outputs_; }
    // Names of the system's default devices, when the engine tells them.
    BehaviorSubject<std::optional<QString>>& defaultInputName() { return defaultInputName_; }
    BehaviorSubject<std::optional<QString>>& defaultOutputName() { return defaultOutputName_; }
    // The chosen devices; none means the system default.
    BehaviorSubject<std::optional<QString>>& selectedInput() { return selectedInput_; }
    BehaviorSubject<std::optional<QString>>& selectedOutput() { return selectedOutput_; }

    // What the next call opens, as last applied ("" before anything was).
    QString appliedInput() const;
    QString appliedOutput() const;
    // The output for the application's own sounds (ringtone, waiting tone):
    // the chosen one while it is there, else the default; its id and label.
    std::pair<QString, QString> playbackOutput();

    bool isLoaded() const { return loaded_; }
    std::optional<QString> savedInputLabel() const { return savedInputLabel_; }
    std::optional<QString> savedOutputLabel() const { return savedOutputLabel_; }

private:
    DesktopAudioDevices();
    std::shared_ptr<Preferences> preferences() const;
    void applyInput();
    void applyOutput();
    void save(const QString& key, const std::optional<QString>& id, const std::optional<QString>& label);
    static std::optional<QString> labelOf(const std::optional<QString>& id, const QList<AudioDevice>& offered);

    std::shared_ptr<AudioDeviceEngine> engine_;
    std::shared_ptr<Preferences> preferences_;
    BehaviorSubject<QList<AudioDevice>> inputs_{QList<AudioDevice>()};
    BehaviorSubject<QList<AudioDevice>> outputs_{QList<AudioDevice>()};
    BehaviorSubject<std::optional<QString>> defaultInputName_{std::nullopt};
    BehaviorSubject<std::optional<QString>> defaultOutputName_{std::nullopt};
    BehaviorSubject<std::optional<QString>> selectedInput_{std::nullopt};
    BehaviorSubject<std::optional<QString>> selectedOutput_{std::nullopt};
    std::optional<QString> savedInputLabel_;
    std::optional<QString> savedOutputLabel_;
    QList<AudioDevice> allInputs_;
    QList<AudioDevice> allOutputs_;
    bool loaded_ = false;
};
