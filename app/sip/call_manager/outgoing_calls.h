#pragma once

#include "domain/models/base_contact.h"
#include "sip/call_end_reason.h"
#include "utils/rx/subscription.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ActiveCall;
class CallManagerSupport;
class CallPublisher;
class CallRepository;
class DevicePermissionManager;
class SipRegistrationKeeper;
class SipUAHelper;

// Outgoing calls: a number the call repository asks for is refused (no
// number, a call in progress, not registered) or looked up and placed; a
// call the stack places after the user hung up is ended at once.
class OutgoingCalls : public QObject {
public:
    OutgoingCalls(CallManagerSupport& support, std::shared_ptr<SipUAHelper> sipUAHelper,
                  std::shared_ptr<CallRepository> callRepository,
                  std::shared_ptr<DevicePermissionManager> devicePermissionManager, CallPublisher& publisher,
                  SipRegistrationKeeper& registration, ActiveCall& activeCall);

    // Follows the numbers the call repository asks to call.
    void start();
    void stop();

    // Places a call to `number` through the wrapper; answers whether it was
    // placed (not while the transport is down or a call is current).
    void startCall(const QString& number, std::function<void(bool)> answer);

    // A call is being started (no SIP call yet).
    bool isPending() const { return pending_; }
    // An incoming call took over: the start under way is no longer pending.
    void clearPending() { pending_ = false; }
    // Hung up before the SIP call existed: nothing is dialled later.
    void dropPending();
    // The wrapper reports a call up: true when it is one placed after the
    // user hung up, which is ended now instead.
    bool endIfPlacedAfterHangUp();
    // The current call ended.
    void callEnded();

private:
    void onOutgoingNumber(const QString& number);
    void placeOutgoing(quint64 attempt, const QString& number, const std::optional<BaseContact>& contact);
    void refuseOutgoing(CallEndReason reason);
    void endCallPlacedAfterHangUp();

    CallManagerSupport& support_;
    std::shared_ptr<SipUAHelper> sipUAHelper_;
    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<DevicePermissionManager> devicePermissionManager_;
    CallPublisher& publisher_;
    SipRegistrationKeeper& registration_;
    ActiveCall& activeCall_;
    bool pending_ = false;
    // Counts outgoing requests: an answer that arrives for an older one
    // (hung up, or overtaken by a newer number) is dropped.
    quint64 attempt_ = 0;
    // A call that the stack placed after the user had hung up: ended as
    // soon as the wrapper has taken it as its current call.
    enum class PlacedAfterHangUp { no, toEnd, ended };
    PlacedAfterHangUp placedAfterHangUp_ = PlacedAfterHangUp::no;
    Subscription subscription_;
};
