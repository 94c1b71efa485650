#include "media_test_env.h"
#include "support/time_scale.h"
#include "support/wait.h"

#include "platform/media/audio_device_monitor.h"
#include "platform/media/gst_runtime.h"
#include "platform/media/media_session_impl.h"
#include "support/test_conditions.h"

#include <QMutex>
#include <QMutexLocker>

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <atomic>

// A call whose microphone and audio output cannot be opened (no sound
// server, a device unplugged) stays up: the engine sends silence and plays
// nowhere, says which devices are missing, and takes each device back once
// it opens. The devices stand in for the system's: a refused one is a
// PulseAudio element pointed at a server that is not there; a working
// microphone is a live tone, a working output a sink that counts what it
// plays.

namespace {

using IceState = MediaSession::IceState;

class TestDevices {
public:
    std::atomic<bool> microphone{false};
    std::atomic<bool> output{false};
    std::atomic<int> played{0};

    TestDevices()
    {
        AudioDeviceMonitor::instance().setElementFactoryForTesting(
            [this](AudioDevice::Kind kind, const QString&) { return make(kind); });
    }
    ~TestDevices()
    {
        AudioDeviceMonitor::instance().setElementFactoryForTesting({});
        for (GstElement* e : {lastMicrophone_, lastOutput_}) {
            if (e) gst_object_unref(e);
        }
    }
    // The last working element made of each kind (while it exists).
    GstElement* lastMicrophone()
    {
        QMutexLocker lock(&mutex_);
        return lastMicrophone_;
    }
    GstElement* lastOutput()
    {
        QMutexLocker lock(&mutex_);
        return lastOutput_;
    }

private:
    GstElement* make(AudioDevice::Kind kind)
    {
        const bool input = kind == AudioDevice::Kind::Input;
        if (!(input ? microphone.load() : output.load())) {
            GstElement* refused = gst_element_factory_make(input ? "pulsesrc" : "pulsesink", nullptr);
            if (refused) g_object_set(refused, "server", "unix:/nonexistent/quorvix-test/native", nullptr);
            return refused;
        }
        GstElement* element = nullptr;
        if (input) {
            element = gst_element_factory_make("audiotestsrc", nullptr);
            g_object_set(element, "is-live", TRUE, "freq", 660.0, "volume", 0.5, nullptr);
        } else {
            element = gst_element_factory_make("fakesink", nullptr);
            g_object_set(element, "sync", TRUE, "signal-handoffs", TRUE, nullptr);
            g_signal_connect(element, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer*, GstPad*, gpointer data) {
                                 ++static_cast<TestDevices*>(data)->played;
                             }),
                             this);
        }
        QMutexLocker lock(&mutex_);
        GstElement*& last = input ? lastMicrophone_ : lastOutput_;
        if (last) gst_object_unref(last);
        last = GST_ELEMENT(gst_object_ref(element));
        return element;
    }

    QMutex mutex_;
    GstElement* lastMicrophone_ = nullptr;
    GstElement* lastOutput_ = nullptr;
};

// A device that reports a failure while the call runs (as an unplugged one does).
void failDevice(GstElement* element)
{
    GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "device unplugged");
    gst_element_post_message(element, gst_message_new_error(GST_OBJECT(element), error, "test"));
    g_error_free(error);
}

bool negotiate(MediaSession& a, MediaSession& b)
{
    bool applied = false, failed = false;
    a.createOffer(MediaSession::Direction::SendRecv, [&](const std::optional<QString>& offer, const QString&) {
        if (!offer) {
            failed = true;
            return;
        }
        b.createAnswer(*offer, [&](const std::optional<QString>& answer, const QString&) {
            if (!answer) {
                failed = true;
                return;
            }
            a.setRemoteAnswer(*answer, [&](const QString& error) {
                failed = !error.isEmpty();
                applied = true;
            });
        });
    });
    return waitUntil([&] { return applied || failed; }, 15000) && applied && !failed;
}

TEST(MissingDevices, ACallWithoutMicrophoneAndOutputStaysUpWithSilenceAndTakesThemBack)
{
    GstRuntime::ensureInitialised();
    QUORVIX_NEEDS(GstRuntime::hasElement("pulsesrc"), "the PulseAudio elements of GStreamer are not installed");
    const MediaTestEnv env = MediaTestEnv::read();
    if (!env.missing.isEmpty()) GTEST_FAIL() << env.missing.toStdString();
    TestDevices devices;

    // A on the (missing) devices, B with its test tone; a short silence bound,
    // which a call without media would cross (scaled in slower builds, where
    // a loaded machine may hold a packet back for a second).
    MediaConfig configA = env.config(env.udpUrl(), 440.0);
    configA.testMode = false;
    configA.rtpSilenceMs = scaledMs(1000);
    configA.rtpFailMs = scaledMs(2500);
    MediaConfig configB = env.config(env.udpUrl(), 440.0);
    configB.rtpSilenceMs = configA.rtpSilenceMs;
    configB.rtpFailMs = configA.rtpFailMs;
    MediaSessionImpl a(configA);
    MediaSessionImpl b(configB);
    QList<MediaSession::MissingDevices> told;
    a.setMissingDevicesListener([&](MediaSession::MissingDevices m) { told << m; });
    QList<IceState> statesA, statesB;
    a.setIceStateListener([&](IceState s) { statesA << s; });
    b.setIceStateListener([&](IceState s) { statesB << s; });

    ASSERT_TRUE(negotiate(a, b));
    ASSERT_TRUE(waitUntil([&] { return isUp(a.iceState()) && isUp(b.iceState()); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return a.missingDevices() == MediaSession::MissingDevices{true, true}; }, 5000));
    EXPECT_FALSE(told.isEmpty());

    // The far end's tone reaches A (its level meter plays nowhere), A's
    // silence reaches B, and the call outlives the failure bound. The watch
    // of each side counts from the moment its path connected, before the
    // first packet: a media start slower than the silence bound (a loaded
    // machine) is no loss of the path and is not what is looked at here.
    ASSERT_TRUE(waitUntil([&] { return a.receivedLevel() > 0.05; }, 10000)) << a.receivedLevel();
    ASSERT_TRUE(waitUntil([&] { return b.receivedPackets() > 0 && isUp(a.iceState()) && isUp(b.iceState()); }, 10000))
        << "A sends nothing while its microphone is missing";
    const qsizetype fromA = statesA.size(), fromB = statesB.size();
    const quint64 packetsB = b.receivedPackets();
    spinFor(configA.rtpFailMs + 1000);
    EXPECT_GT(b.receivedPackets(), packetsB + 50) << "A sends while its microphone is missing";
    EXPECT_LT(b.receivedLevel(), 0.01);
    EXPECT_TRUE(isUp(a.iceState()) && isUp(b.iceState()));
    const auto lost = [](const QList<IceState>& states) {
        return states.contains(IceState::Failed) || states.contains(IceState::Disconnected);
    };
    EXPECT_FALSE(lost(statesA.mid(fromA))) << "A reported its path lost";
    EXPECT_FALSE(lost(statesB.mid(fromB))) << "B reported its path lost";

    // The devices come back: A's microphone is heard, its output plays.
    devices.microphone = true;
    devices.output = true;
    ASSERT_TRUE(waitUntil([&] { return a.missingDevices() == MediaSession::MissingDevices{}; },
                          3 * MediaSessionImpl::kDeviceRetryMs));
    EXPECT_EQ(told.last(), MediaSession::MissingDevices{});
    EXPECT_TRUE(waitUntil([&] { return b.receivedLevel() > 0.01; }, 10000)) << b.receivedLevel();
    EXPECT_TRUE(waitUntil([&] { return devices.played > 20; }, 10000)) << devices.played;

    // Unplugged during the call: silence and no playout again, the call goes on.
    devices.microphone = false;
    devices.output = false;
    failDevice(devices.lastMicrophone());
    failDevice(devices.lastOutput());
    ASSERT_TRUE(waitUntil([&] { return a.missingDevices() == MediaSession::MissingDevices{true, true}; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return b.receivedLevel() < 0.01; }, 10000)) << b.receivedLevel();
    const int playedBefore = devices.played;
    const quint64 packetsA = a.receivedPackets();
    spinFor(1500);
    EXPECT_LE(devices.played, playedBefore + 5) << "the unplugged output is no longer fed";
    EXPECT_GT(a.receivedPackets(), packetsA + 20) << "A still receives";
    EXPECT_GT(a.receivedLevel(), 0.05);
    EXPECT_TRUE(isUp(a.iceState()) && isUp(b.iceState()));

    // And back once more.
    devices.microphone = true;
    devices.output = true;
    ASSERT_TRUE(waitUntil([&] { return a.missingDevices() == MediaSession::MissingDevices{}; },
                          3 * MediaSessionImpl::kDeviceRetryMs));
    EXPECT_TRUE(waitUntil([&] { return b.receivedLevel() > 0.01; }, 10000)) << b.receivedLevel();
    const int playedAgain = devices.played;
    EXPECT_TRUE(waitUntil([&] { return devices.played > playedAgain + 20; }, 10000));

    a.dispose();
    b.dispose();
}

} // namespace
