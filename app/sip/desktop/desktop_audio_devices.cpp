#include "sip/desktop/desktop_audio_devices.h"
#include "domain/exceptions/app_error.h"

#include "platform/core/audio_device_rules.h"
#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"
#include "media/lazy_audio_device_engine.h"

#include <QDebug>

#include <exception>
#include <stdexcept>

namespace {

void log(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[AudioDevices] ") + line;
}

QString listed(const QList<AudioDevice>& devices)
{
    QStringList parts;
    for (const AudioDevice& d : devices) parts << d.label + QLatin1Char('[') + d.id + QLatin1Char(']');
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

std::optional<QString> readText(Preferences& prefs, const QString& key)
{
    const std::optional<QVariant> value = prefs.value(key);
    if (!value || !value->isValid() || value->isNull()) return std::nullopt;
    return value->toString();
}

void finish(const DesktopAudioDevices::Done& done)
{
    if (done) done();
}

} // namespace

DesktopAudioDevices& DesktopAudioDevices::instance()
{
    static DesktopAudioDevices devices;
    return devices;
}

DesktopAudioDevices::DesktopAudioDevices() : DesktopAudioDevices(std::make_shared<LazyAudioDeviceEngine>(), nullptr) {}

DesktopAudioDevices::DesktopAudioDevices(std::shared_ptr<AudioDeviceEngine> engine,
                                         std::shared_ptr<Preferences> preferences)
    : engine_(std::move(engine)), preferences_(std::move(preferences))
{
}

DesktopAudioDevices::~DesktopAudioDevices()
{
    if (engine_ && loaded_) engine_->setDeviceChangeHandler({});
}

std::shared_ptr<Preferences> DesktopAudioDevices::preferences() const
{
    if (preferences_) return preferences_;
    return PlatformServices::current().preferences;
}

void DesktopAudioDevices::load(Done done)
{
    if (!loaded_) {
        loaded_ = true;
        try {
            const std::shared_ptr<Preferences> prefs = preferences();
            if (!prefs) throw std::runtime_error("no preference store");
            selectedInput_.add(readText(*prefs, kInputKey));
            selectedOutput_.add(readText(*prefs, kOutputKey));
            savedInputLabel_ = readText(*prefs, kInputKey + kLabelSuffix);
            savedOutputLabel_ = readText(*prefs, kOutputKey + kLabelSuffix);
        } catch (...) {
            // What was read stays.
        }
        engine_->setDeviceChangeHandler([this] { refresh(); });
    }
    refresh(std::move(done));
}

void DesktopAudioDevices::refresh(Done done)
{
    try {
        const QList<AudioDevice> all = engine_->enumerate();
        QList<AudioDevice> ins, outs;
        for (const AudioDevice& d : all) (d.kind == AudioDevice::Kind::Input ? ins : outs).append(d);
        allInputs_ = ins;
        allOutputs_ = outs;
        inputs_.add(AudioDeviceRules::offered(allInputs_));
        outputs_.add(AudioDeviceRules::offered(allOutputs_));
        defaultInputName_.add(AudioDeviceRules::defaultName(allInputs_));
        defaultOutputName_.add(AudioDeviceRules::defaultName(allOutputs_));
        // A device found again under a new id is shown by that id; what is
        // saved stays until the user chooses again.
        selectedInput_.add(AudioDeviceRules::matchSaved(selectedInput_.value(), savedInputLabel_, inputs_.value()));
        selectedOutput_.add(AudioDeviceRules::matchSaved(selectedOutput_.value(), savedOutputLabel_, outputs_.value()));
        log(QStringLiteral("inputs=") + listed(allInputs_) + QStringLiteral(" outputs=") + listed(allOutputs_));
    } catch (...) {
        log(QStringLiteral("enumerate error: ") + AppError::current().describe());
    }
    finish(done);
}

std::optional<QString> DesktopAudioDevices::labelOf(const std::optional<QString>& id, const QList<AudioDevice>& offered)
{
    if (!id) return std::nullopt;
    for (const AudioDevice& d : offered) {
        if (d.id == *id) return d.label;
    }
    return std::nullopt;
}

void DesktopAudioDevices::selectInput(const std::optional<QString>& id, Done done)
{
    selectedInput_.add(id);
    savedInputLabel_ = labelOf(id, inputs_.value());
    save(kInputKey, id, savedInputLabel_);
    applyInput();
    finish(done);
}

void DesktopAudioDevices::selectOutput(const std::optional<QString>& id, Done done)
{
    selectedOutput_.add(id);
    savedOutputLabel_ = labelOf(id, outputs_.value());
    save(kOutputKey, id, savedOutputLabel_);
    applyOutput();
    finish(done);
}

void DesktopAudioDevices::save(const QString& key, const std::optional<QString>& id,
                               const std::optional<QString>& label)
{
    try {
        const std::shared_ptr<Preferences> prefs = preferences();
        if (!prefs) return;
        if (!id) {
            prefs->remove(key);
            prefs->remove(key + kLabelSuffix);
            return;
        }
        prefs->setValue(key, *id);
        // An earlier label stays when the device has none now.
        if (label) prefs->setValue(key + kLabelSuffix, *label);
    } catch (...) {
    }
}

void DesktopAudioDevices::applyInput()
{
    const std::optional<QString> id = AudioDeviceRules::resolve(selectedInput_.value(), allInputs_);
    if (!id) return;
    try {
        engine_->selectInput(*id);
        log(QStringLiteral("input → ") + *id);
    } catch (...) {
        log(QStringLiteral("selectAudioInput error: ") + AppError::current().describe());
    }
}

void DesktopAudioDevices::applyOutput()
{
    const std::optional<QString> id = AudioDeviceRules::resolve(selectedOutput_.value(), allOutputs_);
    if (!id) return;
    try {
        engine_->selectOutput(*id);
        log(QStringLiteral("output → ") + *id);
    } catch (...) {
        log(QStringLiteral("selectAudioOutput error: ") + AppError::current().describe());
    }
}

void DesktopAudioDevices::applySaved(Done done)
{
    load([this, done = std::move(done)] {
        applyInput();
        applyOutput();
        finish(done);
    });
}

QString DesktopAudioDevices::appliedInput() const
{
    return engine_->selectedInput();
}

QString DesktopAudioDevices::appliedOutput() const
{
    return engine_->selectedOutput();
}

std::pair<QString, QString> DesktopAudioDevices::playbackOutput()
{
    if (!loaded_) load();
    const std::optional<QString> id = AudioDeviceRules::resolve(selectedOutput_.value(), allOutputs_);
    if (!id) return {};
    for (const AudioDevice& d : allOutputs_) {
        if (d.id == *id) return {d.id, d.label};
    }
    return {*id, QString()};
}
