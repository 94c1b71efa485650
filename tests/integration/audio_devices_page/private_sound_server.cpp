/*
 * Runs a PulseAudio server as a child process for one test program and asks it questions through
 * pactl. start() writes a configuration into the temporary folder, launches the server on a socket
 * there, points this process's PULSE_SERVER at it and polls until the configuration's last sink
 * can be seen. The queries parse the tab-separated lines of `pactl list short` and depend on
 * socket_, which start() sets, so start() comes first. Configuration and log live in dir_, which
 * is declared before server_ and so outlives it.
 */
#include "private_sound_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

PrivateSoundServer::~PrivateSoundServer()
{
    stop();
}

bool PrivateSoundServer::start(QString* error)
{
    const QString binary = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (binary.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
        *error = QStringLiteral("pulseaudio and pactl are not installed (scripts/setup installs them)");
        return false;
    }
    if (!dir_.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    socket_ = dir_.filePath(QStringLiteral("native"));
    QFile config(dir_.filePath(QStringLiteral("server.pa")));
    if (!config.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the server's configuration");
        return false;
    }
    config.write(QStringLiteral(
                     "load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                     "load-module module-null-sink sink_name=quorvix_speakers"
                     " sink_properties=device.description=Quorvix-Speakers\n"
                     "load-module module-null-sink sink_name=quorvix_headset"
                     " sink_properties=device.description=Quorvix-Headset\n"
                     "load-module module-null-source source_name=quorvix_silent_mic"
                     " description=Quorvix-Silent-Mic\n"
                     "load-module module-sine-source source_name=quorvix_tone_mic frequency=440"
                     " source_properties=device.description=Quorvix-Tone-Mic\n"
                     "set-default-sink quorvix_speakers\n"
                     "set-default-source quorvix_silent_mic\n")
                     .arg(socket_)
                     .toUtf8());
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Home, runtime and state paths all move into the private folder, so the server neither reads
    // the user's own sound settings nor leaves anything in them.
    environment.insert(QStringLiteral("HOME"), dir_.path());
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir_.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), dir_.filePath(QStringLiteral("state")));
    // Off any session bus: the servers of test programs running side by side
    // would each claim the same bus name there, and all but one end. Without
    // a display it does not start a bus of its own either.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("DISPLAY"));
    server_.setProcessEnvironment(environment);
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.setStandardOutputFile(dir_.filePath(QStringLiteral("server.log")));
    // With -n and -F only the modules written above are loaded, not the machine's own set. The
    // server must stay in the foreground: a daemon would leave server_ watching a process that has
    // ended, and stop() could not reach it. Its log goes to stderr, which the merged channels
    // carry into server.log.
    server_.start(binary, {QStringLiteral("-n"), QStringLiteral("-F"), config.fileName(),
                           QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                           QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                           QStringLiteral("--log-target=stderr")});
    if (!server_.waitForStarted(5000)) {
        *error = QStringLiteral("pulseaudio did not start: ") + server_.errorString();
        return false;
    }
    // Set only once the process has started, so the failures above leave this process's
    // environment as it was.
    qputenv("PULSE_SERVER", ("unix:" + socket_).toUtf8());
    // A loaded machine may take many seconds to bring the server and its
    // devices up: wait for them while the server runs.
    const QDeadlineTimer deadline(kReadyBoundMs);
    while (!deadline.hasExpired()) {
        // Each try runs pactl, which may itself take seconds, so the wait can overrun the bound by
        // about one call. A server that has ended breaks the loop at once instead of using up the
        // 30 seconds.
        if (sinkIndex(QStringLiteral("quorvix_headset")) >= 0) return true;
        if (server_.state() == QProcess::NotRunning) break;
        QThread::msleep(50);
    }
    QFile log(dir_.filePath(QStringLiteral("server.log")));
    *error = QStringLiteral("pulseaudio did not answer: ") +
             (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(2000)) : QString());
    stop();
    return false;
}

void PrivateSoundServer::stop()
{
    // Makes a second call harmless: a failed start() stops the server and the destructor then
    // stops it again.
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(3000)) {
        server_.kill();
        server_.waitForFinished(3000);
    }
}

QString PrivateSoundServer::pactl(const QStringList& arguments) const
{
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket_);
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral("pactl"), arguments);
    // A timeout gives an empty string, which the callers read like an empty list: indexOf() then
    // returns -1 and devicesOf() no devices.
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PrivateSoundServer::indexOf(const QString& kind, const QString& name) const
{
    for (const QString& line : pactl({QStringLiteral("list"), QStringLiteral("short"), kind})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line holds the index, a tab, then the name: "1", "quorvix_headset" gives 1. The whole
        // name must match, since a sink's monitor is listed among the sources under the sink's
        // name with an ending added.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 1 && fields[1] == name) return fields[0].toInt();
    }
    return -1;
}

QList<int> PrivateSoundServer::devicesOf(const QString& streams) const
{
    QList<int> devices;
    for (const QString& line : pactl({QStringLiteral("list"), QStringLiteral("short"), streams})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // For streams the second field is the device's index: "7", "1" means stream 7 on device 1.
        // Two streams on one device list it twice.
        if (fields.size() > 1) devices << fields[1].toInt();
    }
    return devices;
}

int PrivateSoundServer::sinkIndex(const QString& name) const
{
    return indexOf(QStringLiteral("sinks"), name);
}

QList<int> PrivateSoundServer::sinksPlaying() const
{
    return devicesOf(QStringLiteral("sink-inputs"));
}

int PrivateSoundServer::sourceIndex(const QString& name) const
{
    return indexOf(QStringLiteral("sources"), name);
}

QList<int> PrivateSoundServer::sourcesRecording() const
{
    return devicesOf(QStringLiteral("source-outputs"));
}
