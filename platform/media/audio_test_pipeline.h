#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

typedef struct _GstElement GstElement;

// The audio test: the chosen microphone through the same processing as a
// call (echo cancellation, noise suppression, gain control), measured by a
// `level` element. In listen mode the processed sound is also played on the
// chosen output. `level` is published every 150 ms: the RMS level times 3,
// limited to 0..1.
class AudioTestPipeline : public QObject {
    Q_OBJECT
public:
    enum class Mode { Microphone, Listen };

    struct Options {
        QString inputDeviceId;
        QString outputDeviceId;
        // Tone instead of microphone, level meter instead of speaker.
        bool testMode = false;
        double testToneHz = 440.0;
        double testToneVolume = 0.1;
    };

    explicit AudioTestPipeline(QObject* parent = nullptr);
    ~AudioTestPipeline() override;

    // Stops any running test first. Answers false, with the pipeline idle,
    // when the devices cannot be opened.
    bool start(Mode mode, const Options& options, QString* error = nullptr);
    void stop();
    bool isRunning() const { return pipeline_ != nullptr; }
    double level() const { return level_; }

    // The RMS level as the test shows it.
    static double displayLevel(double rms);

signals:
    void levelChanged(double level);

private:
    GstElement* pipeline_ = nullptr;
    QTimer poll_;
    double level_ = 0.0;
    std::shared_ptr<std::atomic<double>> rms_;
};
