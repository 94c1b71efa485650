// Start-up of a signed-in user, from process start to the home shell's first
// frame with the calls page's list filled: against the local test service,
// and again with no network at all, from the cache. Goal: under 400 ms on
// loopback with a release build. Then the idle memory of the signed-in
// client after start-up and an idle spell (goal: under 120 MB).
//
// Each run is a new client process (the built Quorvix program): the clock
// starts just before fork() and stops at the time the client's start-up
// probe (QUORVIX_STARTUP_PROBE, see app/utils/startup_probe.h) printed for the
// first painted frame with rows. Both clocks are the monotonic clock.
//
// Before the runs, the demo account is signed in once through the real
// sign-in controller and repositories, into a private configuration and data
// folder and the peers' keyring; every client run starts from that stored
// session. One untimed run first fills the cache (and warms the file cache).
// The offline runs start in an empty network namespace and see a stand-in for
// the desktop's network manager (on a private system bus) that reports no
// connection, so the client starts from its cache as on a user's machine.
//
// Run under the peers (they give the service, the keyring and the display):
//   tests/peers/with-peers BUILD -- BUILD/bench/startup/bench_startup
// Environment: QUORVIX_STARTUP_RUNS (default 10), QUORVIX_STARTUP_IDLE_S
// (default 10), QUORVIX_STARTUP_CLIENT (default BUILD/host/Quorvix).

#include "fake_network_manager.h"

#include "data/secure/secure_store.h"
#include "di/injector.h"
#include "platform/core/platform_services.h"
#include "platform/core/settings_preferences.h"
#include "ui/login/login_bloc.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kProbeLine = "quorvix-startup-probe first-filled-frame ";
constexpr int kChildTimeoutMs = 30000;

std::string gClient;
std::string gLogPath;
// The private system bus of the offline runs (see FakeNetworkManager).
std::string gOfflineSystemBus;

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

std::string readFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

std::string loadAverage()
{
    std::string s = readFile("/proc/loadavg");
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// In the child, before exec: a network namespace of its own with nothing in
// it, not even loopback up (an unprivileged user namespace makes that
// possible). The display, the session bus and the keyring are reached through
// socket files, which stay reachable. The maps are written out before fork():
// the child of a threaded program allocates nothing.
struct IdMaps {
    std::string uid = std::to_string(getuid()) + " " + std::to_string(getuid()) + " 1";
    std::string gid = std::to_string(getgid()) + " " + std::to_string(getgid()) + " 1";
};

bool writeText(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

bool isolateNetwork(const IdMaps& maps)
{
    static const std::string deny = "deny";
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    return writeText("/proc/self/setgroups", deny) && writeText("/proc/self/uid_map", maps.uid) &&
           writeText("/proc/self/gid_map", maps.gid);
}

struct Client {
    pid_t pid = -1;
    int out = -1;
    std::string buffer;

    ~Client() { stop(); }

    void start(const char* probe, bool offline)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QUORVIX_STARTUP_PROBE=", 22) != 0 &&
                !(offline && std::strncmp(*e, "DBUS_SYSTEM_BUS_ADDRESS=", 24) == 0))
                env.emplace_back(*e);
        env.push_back(std::string("QUORVIX_STARTUP_PROBE=") + probe);
        if (offline) env.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + gOfflineSystemBus);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* const args[] = {gClient.data(), nullptr};
        const IdMaps maps;

        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid = fork();
        if (pid < 0) throw std::runtime_error("fork");
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            const int log = open(gLogPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (log >= 0) dup2(log, STDERR_FILENO);
            if (offline && !isolateNetwork(maps)) _exit(126);
            execve(gClient.c_str(), args, envp.data());
            _exit(127);
        }
        close(fds[1]);
        out = fds[0];
    }

    // The probe's steady-clock time in ns; absent on timeout or exit.
    std::optional<long long> waitForProbe()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChildTimeoutMs);
        for (;;) {
            for (size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
                const std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                if (line.rfind(kProbeLine, 0) == 0) return std::stoll(line.substr(std::string(kProbeLine).size()));
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            const ssize_t n = read(out, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    // Lets a quitting client end on its own for a moment, then ends it.
    void stop(int graceMs = 0)
    {
        if (pid > 0) {
            int status = 0;
            for (int waited = 0; waited < graceMs; waited += 10) {
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            pid = -1;
        }
        if (out >= 0) close(out);
        out = -1;
    }
};

long long steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One start-up in ms; absent when the client did not report.
std::optional<double> oneStartUp(bool offline)
{
    Client client;
    const long long started = steadyNs();
    client.start("quit", offline);
    const std::optional<long long> shown = client.waitForProbe();
    client.stop(2000);
    if (!shown) return std::nullopt;
    return static_cast<double>(*shown - started) / 1e6;
}

void BM_StartUp(benchmark::State& state, bool offline)
{
    if (offline && gOfflineSystemBus.empty()) {
        state.SkipWithError("no network manager stand-in for the offline runs (see the message above)");
        return;
    }
    // A client that never reported once is not waited for again.
    static bool failed[2] = {false, false};
    for (auto _ : state) {
        if (failed[offline]) {
            state.SkipWithError("no filled first frame (an earlier run waited in vain)");
            return;
        }
        const std::optional<double> ms = oneStartUp(offline);
        if (!ms) {
            failed[offline] = true;
            const std::string log = readFile(gLogPath);
            std::fprintf(stderr, "the client's log ends:\n%s\n", log.substr(log.size() > 3000 ? log.size() - 3000 : 0).c_str());
            state.SkipWithError("the client did not report a filled first frame (see the client log)");
            return;
        }
        state.SetIterationTime(*ms / 1000.0);
    }
    state.counters["goal_ms"] = 400;
}

double kbField(const std::string& text, const char* field)
{
    const size_t at = text.find(field);
    if (at == std::string::npos) return -1;
    return std::strtod(text.c_str() + at + std::strlen(field), nullptr);
}

void BM_IdleMemory(benchmark::State& state)
{
    const int idleS = envInt("QUORVIX_STARTUP_IDLE_S", 10);
    for (auto _ : state) {
        Client client;
        client.start("stay", false);
        if (!client.waitForProbe()) {
            state.SkipWithError("the client did not report a filled first frame (see the client log)");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(idleS));
        const std::string proc = "/proc/" + std::to_string(client.pid);
        const std::string status = readFile(proc + "/status");
        const std::string rollup = readFile(proc + "/smaps_rollup");
        state.counters["VmRSS_MB"] = kbField(status, "VmRSS:") / 1024.0;
        state.counters["VmHWM_MB"] = kbField(status, "VmHWM:") / 1024.0;
        state.counters["Pss_MB"] = kbField(rollup, "\nPss:") / 1024.0;
        state.counters["Pss_Anon_MB"] = kbField(rollup, "Pss_Anon:") / 1024.0;
        state.counters["idle_s"] = idleS;
        state.counters["goal_MB"] = 120;
    }
}

// Signs the demo account in through the sign-in controller and the real
// repositories; the session lands in this process's configuration folder and
// keyring, where the clients find it.
bool signIn()
{
    PlatformServices services;
    services.preferences = std::make_shared<SettingsPreferences>();
    PlatformServices::install(services);
    SecureStore::instance().init();
    Injector::initProd();
    std::shared_ptr<LoginBloC> bloc = Injector::instance()->getNewBloc<LoginBloC>();
    QEventLoop loop;
    bool done = false;
    auto signedIn = bloc->onUserLogin().listen([&](const LoginModel&) {
        done = true;
        loop.quit();
    });
    auto failed = bloc->errorMessageStream().listen([&](const std::optional<QString>& message) {
        if (!message || message->isEmpty()) return;
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(*message));
        loop.quit();
    });
    QTimer::singleShot(kChildTimeoutMs, &loop, &QEventLoop::quit);
    bloc->login(QStringLiteral("demo@quorvix.test"), QStringLiteral("Demo-Passw0rd"));
    loop.exec();
    signedIn.cancel();
    failed.cancel();
    bloc->dispose();
    bloc.reset();
    // Nothing of this process keeps working while the clients are measured.
    Injector::setInstanceForTesting(nullptr);
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QUORVIX_CONFIG") || qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "run under tests/peers/with-peers (the service, the keyring and the display)\n");
        return 2;
    }
    // A private configuration and data folder for the session and the cache.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quorvix-startup-XXXXXX"));
    if (!home.isValid()) return 2;
    for (const char* sub : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = home.filePath(QString::fromLatin1(sub).toLower());
        QDir().mkpath(dir);
        qputenv(sub, dir.toLocal8Bit());
    }
    gLogPath = home.filePath(QStringLiteral("client.log")).toStdString();

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvix"));
    QApplication::setApplicationName(QStringLiteral("Quorvix"));
    const QString client = qEnvironmentVariable("QUORVIX_STARTUP_CLIENT");
    gClient = (client.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../host/Quorvix") : client)
                  .toStdString();
    if (access(gClient.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no client at %s (build the Quorvix target)\n", gClient.c_str());
        return 2;
    }

    if (!signIn()) {
        std::fprintf(stderr, "the demo account could not be signed in\n");
        return 1;
    }
    // Offline, the client learns that there is no network from the desktop's
    // network manager, as on a user's machine; without one it would count the
    // connection as up, try the service, fail and show the sign-in page.
    QString busError;
    const std::unique_ptr<FakeNetworkManager> networkManager = FakeNetworkManager::start(home.path(), &busError);
    if (networkManager) gOfflineSystemBus = networkManager->address().toStdString();
    else std::fprintf(stderr, "no network manager for the offline runs: %s\n", qPrintable(busError));

    // Untimed: the first run fills the cache the offline runs read.
    if (!oneStartUp(false)) {
        std::fprintf(stderr, "the client did not report a filled first frame; its log:\n%s\n",
                     readFile(gLogPath).c_str());
        return 1;
    }

    const int runs = envInt("QUORVIX_STARTUP_RUNS", 10);
    benchmark::AddCustomContext("loadavg_before", loadAverage());
    benchmark::AddCustomContext("client", gClient);
    auto stats = [](benchmark::internal::Benchmark* b, int repetitions) {
        b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(repetitions)->ReportAggregatesOnly(true);
        b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
        b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    };
    stats(benchmark::RegisterBenchmark("StartUp/service", BM_StartUp, false)->UseManualTime(), runs);
    stats(benchmark::RegisterBenchmark("StartUp/offline_cache", BM_StartUp, true)->UseManualTime(), runs);
    benchmark::RegisterBenchmark("IdleMemory/after_start_up", BM_IdleMemory)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("loadavg after: %s\n", loadAverage().c_str());
    return 0;
}
