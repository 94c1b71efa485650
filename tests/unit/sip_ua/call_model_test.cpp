#include "media/lazy_media_session_factory.h"
#include "sip/call_view_state.h"
#include "sip/ice_connection_state.h"
#include "sip/sip_call_manager_desktop_noop.h"
#include "sip/sip_call_model.h"
#include "sip/sip_configuration_properties.h"
#include "sip/sip_ua_helper.h"
#include "support/registry_scope.h"

#include <gtest/gtest.h>

namespace {

TEST(CallModel, CallStateOrderAndTexts)
{
    EXPECT_EQ(int(CallState::NONE), 0);
    EXPECT_EQ(int(CallState::OUTGOING_PROGRESS_IN), 3);
    EXPECT_EQ(int(CallState::OUTGOING_PROGRESS_OUT), 4);
    EXPECT_EQ(int(CallState::HOLD), 5);
    EXPECT_EQ(callStateText(CallState::OUTGOING_PROGRESS_OUT), QStringLiteral("CallState.OUTGOING_PROGRESS_OUT"));
}

TEST(CallModel, ViewStateFollowsTheCallStateAndHoldKeepsThePreviousOne)
{
    const struct {
        CallState state;
        CallViewState previous;
        CallViewState expected;
    } table[] = {
        {CallState::NONE, CallViewState::IN_PROGRESS_IN, CallViewState::NONE},
        {CallState::INIT_CALL, CallViewState::NONE, CallViewState::GO_TO},
        {CallState::INCOMING, CallViewState::NONE, CallViewState::GO_TO},
        {CallState::OUTGOING_PROGRESS_IN, CallViewState::GO_TO, CallViewState::IN_PROGRESS_IN},
        {CallState::OUTGOING_PROGRESS_OUT, CallViewState::IN_PROGRESS_IN, CallViewState::IN_PROGRESS_OUT},
        {CallState::HOLD, CallViewState::IN_PROGRESS_OUT, CallViewState::IN_PROGRESS_OUT},
        {CallState::HOLD, CallViewState::NONE, CallViewState::NONE},
    };
    for (const auto& row : table) {
        EXPECT_EQ(callViewStateFor(row.state, row.previous), row.expected)
            << callStateText(row.state).toStdString() << " after " << callViewStateText(row.previous).toStdString();
    }
}

TEST(CallModel, EngineIceStatesMapByNameAndNewMapsToNothing)
{
    using E = MediaSession::IceState;
    EXPECT_EQ(iceConnectionStateFrom(E::New), std::nullopt);
    EXPECT_EQ(iceConnectionStateFrom(E::Checking), IceConnectionState::checking);
    EXPECT_EQ(iceConnectionStateFrom(E::Connected), IceConnectionState::connected);
    EXPECT_EQ(iceConnectionStateFrom(E::Completed), IceConnectionState::completed);
    EXPECT_EQ(iceConnectionStateFrom(E::Disconnected), IceConnectionState::disconnected);
    EXPECT_EQ(iceConnectionStateFrom(E::Failed), IceConnectionState::failed);
    EXPECT_EQ(iceConnectionStateFrom(E::Closed), IceConnectionState::closed);
}

TEST(CallModel, FreshModelAndItsDebugText)
{
    SipCallModel model;
    EXPECT_EQ(model.state, CallState::NONE);
    EXPECT_EQ(model.duration, 0);
    EXPECT_FALSE(model.contact.has_value());
    EXPECT_FALSE(model.iceState.has_value());
    EXPECT_EQ(model.toString(), QStringLiteral("CallState: CallState.NONE phoneNumber:  iceState: null "
                                               "fromAppClose: false insideCallPage: false"));
    model.state = CallState::OUTGOING_PROGRESS_IN;
    model.phoneNumber = QStringLiteral("3055550142");
    model.iceState = IceConnectionState::connected;
    model.insideCallPage = true;
    EXPECT_EQ(model.toString(), QStringLiteral("CallState: CallState.OUTGOING_PROGRESS_IN phoneNumber: 3055550142 "
                                               "iceState: IceConnectionState.connected fromAppClose: false "
                                               "insideCallPage: true"));
}

TEST(CallModel, DoNothingManagerAnswersNeutrally)
{
    SipCallManagerDesktopNoop noop;
    std::optional<bool> registered, dnd;
    noop.isRegistered([&](bool v) { registered = v; });
    noop.setDND(true, [&](bool v) { dnd = v; });
    EXPECT_EQ(registered, false);
    EXPECT_EQ(dnd, false);
    std::optional<SipConnectingStatus> status;
    noop.getConnectionStatus([&](SipConnectingStatus s) { status = s; });
    EXPECT_EQ(status, SipConnectingStatus::NONE);
    QList<SipConnectingStatus> streamed;
    Subscription s1 = noop.getConnectionStream().listen([&](const SipConnectingStatus& s) { streamed << s; });
    EXPECT_EQ(streamed, QList<SipConnectingStatus>{SipConnectingStatus::NONE});
    int calls = 0;
    Subscription s2 = noop.getCallStream().listen([&](const SipCallModelRef&) { ++calls; });
    EXPECT_EQ(calls, 0);
    SipCallModelRef current;
    noop.getCurrentCall([&](SipCallModelRef m) { current = m; });
    ASSERT_TRUE(current);
    EXPECT_EQ(current->state, CallState::NONE);
    std::optional<QString> tone;
    noop.sendTone(QStringLiteral("5"), [&](QString t) { tone = t; });
    EXPECT_EQ(tone, QString());
    std::optional<int> bluetooth;
    noop.setBluetooth([&](int v) { bluetooth = v; });
    EXPECT_EQ(bluetooth, 0);
    // Empty callbacks are allowed everywhere.
    noop.handUpCall(false, {});
    noop.transfer(QStringLiteral("1003"), {});
}

TEST(CallModel, PbxWebSocketAddressUnlessTheRunNamesAnother)
{
    EXPECT_EQ(SipConfigurationProperties::buildFusionPbxWssUrl(QStringLiteral("pbx.example.com"), QString()),
              QStringLiteral("wss://pbx.example.com:7443"));
    EXPECT_EQ(SipConfigurationProperties::buildFusionPbxWssUrl(QStringLiteral("pbx.example.com"),
                                                               QStringLiteral("wss://127.0.0.1:5066")),
              QStringLiteral("wss://127.0.0.1:5066"));
}

} // namespace

namespace {

TEST(SipRegistry, TheWrapperIsOneLazySingletonOnTheMediaFactoryOfTheRegistry)
{
    RegistryScope scope(true);
    Injector& injector = scope.injector();
    auto helper = injector.getDependency<SipUAHelper>();
    ASSERT_TRUE(helper);
    EXPECT_EQ(injector.getDependency<SipUAHelper>(), helper);
    EXPECT_EQ(injector.getDependency<MediaSessionFactory>().get(),
              static_cast<MediaSessionFactory*>(injector.getDependency<LazyMediaSessionFactory>().get()));
    // No measurement yet: narrowband capture.
    EXPECT_EQ(helper->captureSampleRate(), 8000);
    EXPECT_FALSE(helper->isRegistered());
}

} // namespace
