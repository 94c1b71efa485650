#include "sip/sip_call_manager_desktop_noop.h"

namespace {
template <class F, class... A>
void reply(const F& f, A&&... args)
{
    if (f) f(std::forward<A>(args)...);
}
} // namespace

void SipCallManagerDesktopNoop::isRegistered(Answer<bool> answer)
{
    reply(answer, false);
}

void SipCallManagerDesktopNoop::setDND(bool, Answer<bool> answer)
{
    reply(answer, false);
}

void SipCallManagerDesktopNoop::getConnectionStatus(Answer<SipConnectingStatus> answer)
{
    reply(answer, SipConnectingStatus::NONE);
}

void SipCallManagerDesktopNoop::getCurrentCall(Answer<SipCallModelRef> answer)
{
    reply(answer, std::make_shared<const SipCallModel>());
}

void SipCallManagerDesktopNoop::pickUpCall(Done done)
{
    reply(done);
}

void SipCallManagerDesktopNoop::handUpCall(bool, Done done)
{
    reply(done);
}

void SipCallManagerDesktopNoop::holdAction(Answer<bool> answer)
{
    reply(answer, false);
}

void SipCallManagerDesktopNoop::muteAction(Answer<bool> answer)
{
    reply(answer, false);
}

void SipCallManagerDesktopNoop::enableSpeaker(Answer<bool> answer)
{
    reply(answer, false);
}

void SipCallManagerDesktopNoop::setBluetooth(Answer<int> answer)
{
    reply(answer, 0);
}

void SipCallManagerDesktopNoop::sendTone(const QString&, Answer<QString> answer)
{
    reply(answer, QString());
}

void SipCallManagerDesktopNoop::transfer(const QString&, Done done)
{
    reply(done);
}

void SipCallManagerDesktopNoop::connectingWaiting(const QString&, Done done)
{
    reply(done);
}

void SipCallManagerDesktopNoop::returnToCall(Done done)
{
    reply(done);
}

void SipCallManagerDesktopNoop::callInProgressOut(Done done)
{
    reply(done);
}

void SipCallManagerDesktopNoop::requestAudioPermission(Answer<bool> answer)
{
    reply(answer, false);
}
