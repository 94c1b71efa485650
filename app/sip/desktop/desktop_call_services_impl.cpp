#include "sip/desktop/desktop_call_services_impl.h"

#include "sip/desktop/desktop_audio_test.h"
#include "sip/desktop/desktop_call_waiting.h"
#include "sip/desktop/desktop_incoming_call_notifier.h"
#include "sip/desktop/desktop_incoming_call_window.h"
#include "sip/desktop/desktop_ringtone.h"

DesktopCallServicesImpl::DesktopCallServicesImpl() = default;

DesktopCallServicesImpl::DesktopCallServicesImpl(Services services) : services_(std::move(services)) {}

DesktopIncomingCallNotifier& DesktopCallServicesImpl::notifier() const
{
    return services_.notifier ? *services_.notifier : *DesktopIncomingCallNotifier::instance();
}

DesktopIncomingCallWindow& DesktopCallServicesImpl::window() const
{
    return services_.window ? *services_.window : DesktopIncomingCallWindow::instance();
}

DesktopRingtone& DesktopCallServicesImpl::ringtone() const
{
    return services_.ringtone ? *services_.ringtone : DesktopRingtone::instance();
}

DesktopCallWaiting& DesktopCallServicesImpl::callWaiting() const
{
    return services_.callWaiting ? *services_.callWaiting : DesktopCallWaiting::instance();
}

DesktopAudioTest& DesktopCallServicesImpl::audioTest() const
{
    return services_.audioTest ? *services_.audioTest : DesktopAudioTest::instance();
}

void DesktopCallServicesImpl::setActions(DesktopCallActions actions)
{
    DesktopIncomingCallNotifier& n = notifier();
    n.setOnAccept(actions.notificationAccept);
    n.setOnDecline(actions.notificationDecline);
    n.setOnOpen(actions.notificationOpen);
    DesktopIncomingCallWindow& w = window();
    w.setOnAccept(actions.cardAccept);
    w.setOnDecline(actions.cardDecline);
    DesktopCallWaiting& c = callWaiting();
    c.setOnAcceptWaiting(actions.acceptWaiting);
    c.setOnRejectWaiting(actions.rejectWaiting);
    c.setOnSwap(actions.swap);
    c.setOnHangUpHeld(actions.hangUpHeld);
}

bool DesktopCallServicesImpl::isWindowInFront()
{
    return notifier().isWindowInFront();
}

void DesktopCallServicesImpl::bringToFront()
{
    notifier().bringToFront();
}

void DesktopCallServicesImpl::showIncomingNotification(const QString& name, const QString& number)
{
    notifier().showIfBackground(name, number);
}

void DesktopCallServicesImpl::cancelIncomingNotification()
{
    notifier().cancel();
}

void DesktopCallServicesImpl::showCard(const QString& name, const QString& number)
{
    window().show(name, number);
}

bool DesktopCallServicesImpl::isCardActive()
{
    return window().isActive();
}

void DesktopCallServicesImpl::dismissCard(bool expand)
{
    window().dismiss(expand);
}

void DesktopCallServicesImpl::startRingtone()
{
    ringtone().start();
}

void DesktopCallServicesImpl::stopRingtone()
{
    ringtone().stop();
}

std::optional<DesktopOtherCall> DesktopCallServicesImpl::waitingCall()
{
    return callWaiting().waitingCall();
}

void DesktopCallServicesImpl::setWaitingCall(std::optional<DesktopOtherCall> call)
{
    callWaiting().setWaiting(std::move(call));
}

void DesktopCallServicesImpl::setHeldCall(std::optional<DesktopOtherCall> call)
{
    callWaiting().setHeld(std::move(call));
}

void DesktopCallServicesImpl::startWaitingTone()
{
    callWaiting().startBeep();
}

void DesktopCallServicesImpl::stopWaitingTone()
{
    callWaiting().stopBeep();
}

void DesktopCallServicesImpl::clearCallWaiting()
{
    DesktopCallWaiting& c = callWaiting();
    c.stopBeep();
    c.setWaiting(std::nullopt);
    c.setHeld(std::nullopt);
}

void DesktopCallServicesImpl::stopAudioTest(std::function<void()> done)
{
    audioTest().stop(std::move(done));
}

void DesktopCallServicesImpl::ensureParkSlotsSubscribed(const QString& domain)
{
    if (services_.parkSlots) services_.parkSlots(domain);
}
