#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A PulseAudio server of this test program alone, on a socket in a private
// folder, with virtual devices: two outputs (null sinks "quorvix_speakers",
// the default, and "quorvix_headset"), a silent microphone (the default) and
// a microphone that hears a steady 440 Hz tone. This process's sound
// clients (the media engine, Qt Multimedia) use it once start() returned
// true; it must run before either touched the sound system.
class PrivateSoundServer {
public:
    ~PrivateSoundServer();

    // How long start() waits for the server's devices: a bound for a server
    // that never answers, not a speed goal.
    static constexpr int kReadyBoundMs = 30000;

    // False (with the reason in `error`) when no server can run here.
    bool start(QString* error);
    void stop();

    // `pactl` against this server; its standard output.
    QString pactl(const QStringList& arguments) const;
    // The index of the sink named `name`, or -1.
    int sinkIndex(const QString& name) const;
    // The sinks the playing streams go to.
    QList<int> sinksPlaying() const;
    // The index of the source named `name`, or -1.
    int sourceIndex(const QString& name) const;
    // The sources the recording streams read from.
    QList<int> sourcesRecording() const;

private:
    // The index of the device named `name` in `pactl list short <kind>`.
    int indexOf(const QString& kind, const QString& name) const;
    // The devices the streams of `pactl list short <streams>` use.
    QList<int> devicesOf(const QString& streams) const;

    QTemporaryDir dir_;
    QProcess server_;
    QString socket_;
};
