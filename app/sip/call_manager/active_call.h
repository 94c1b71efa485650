#pragma once

#include "sip/call_end_reason.h"
#include "sip/hold_state.h"
#include "sip/ice_connection_state.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CallManagerSupport;
class CallPublisher;
class IncomingCalls;
class SipCallManager;
class SipUAHelper;

// The call in progress: its controls (hold, mute, speaker, headset, DTMF,
// blind transfer, the call page shown or left) and what the wrapper reports
// about its media (hold state, the media path, missing audio devices, a
// transfer that failed). A media path that fails ends the call, and the end
// says why.
class ActiveCall : public QObject {
public:
    using Done = std::function<void()>;
    template <class T>
    using Answer = std::function<void(T)>;

    ActiveCall(CallManagerSupport& support, std::shared_ptr<SipUAHelper> sipUAHelper, CallPublisher& publisher,
               const IncomingCalls& incoming, SipCallManager& manager);

    // Follows the wrapper's hold, media path, audio device and transfer reports.
    void install();

    void holdAction(Answer<bool> answer);
    void muteAction(Answer<bool> answer);
    void enableSpeaker(Answer<bool> answer);
    void setBluetooth(Answer<int> answer);
    void sendTone(const QString& tone, Answer<QString> answer);
    void transfer(const QString& target, Done done);
    void connectingWaiting(Done done);
    void callInProgressOut(Done done);
    void setInsideCallPage(bool inside);

    // The reason the call ended for: ours when we ended it (its media path
    // failed; the stack reports that end as our own hang-up), else `reported`.
    CallEndReason endReason(CallEndReason reported);
    // A new call: no reason of ours yet.
    void forgetEndingReason() { endingBecause_.reset(); }

private:
    void onMissingDevicesChanged(bool inputMissing, bool outputMissing);
    void onHoldStateChanged(HoldState state);
    void onIceStateChanged(IceConnectionState state);

    CallManagerSupport& support_;
    std::shared_ptr<SipUAHelper> sipUAHelper_;
    CallPublisher& publisher_;
    const IncomingCalls& incoming_;
    SipCallManager& manager_;
    std::optional<CallEndReason> endingBecause_;
};
