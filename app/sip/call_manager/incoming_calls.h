#pragma once

#include "domain/models/base_contact.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CallManagerSupport;
class CallPublisher;
class DoNotDisturb;
class OneShotTimer;
class OutgoingCalls;
class SipCallManager;
class SipRegistrationKeeper;
class SipUAHelper;

// Incoming calls: an INVITE refused under do-not-disturb or presented (its
// contact looked up, the ringtone, the notification and the compact card),
// the answer with its retry, an accept kept for the call the user saw while
// its SIP call is missing, the desktop's accept and decline, and call waiting
// (the second call, accepting it with the first on hold, swapping, the held
// call ending or coming back).
class IncomingCalls : public QObject {
public:
    using Done = std::function<void()>;

    static constexpr int kPendingAcceptMs = 12000;
    // The answer sequence: a second attempt after 400 ms, free again after
    // 1200 ms; accepts within 800 ms of the last sequence's start are ignored.
    static constexpr int kAnswerRetryMs = 400;
    static constexpr int kAnswerFreeMs = 1200;
    static constexpr int kAnswerRepeatMs = 800;

    IncomingCalls(CallManagerSupport& support, std::shared_ptr<SipUAHelper> sipUAHelper, CallPublisher& publisher,
                  const DoNotDisturb& dnd);
    ~IncomingCalls() override;

    // The parts made after this one: the registration (an accept waiting for
    // its INVITE registers again), the outgoing calls (an INVITE ends the
    // start of one) and the manager (a decline hangs up).
    void link(SipRegistrationKeeper& registration, OutgoingCalls& outgoing, SipCallManager& manager);
    // Follows the wrapper's incoming and waiting calls and the desktop's actions.
    void install();
    void stop();

    // The views' Accept.
    void pickUp(Done done);
    // A ringing call that is not answered yet, as presented.
    bool isUnansweredIncoming() const;
    void clearPendingAccept();
    bool isPendingAccept() const { return pendingAccept_; }
    bool isAnswerInProgress() const { return answerInProgress_; }

private:
    void onIncomingCall(const QString& number, const QString& displayName);
    void presentIncoming(const QString& number, const QString& displayName, const std::optional<BaseContact>& contact);
    // Answers the current call once, or keeps an accept for the call the
    // user saw while its SIP call is missing.
    void answerOnce(Done done);
    // Answers now and once more 400 ms later unless the call is up by then;
    // `restart` drops a sequence under way (an accept kept for this call).
    void answerWithRetry(bool restart = false);
    void setPendingAccept(const QString& number);
    void acceptFromDesktop();
    void declineFromDesktop();
    void openFromNotification();
    void onWaitingCall(const QString& number, const QString& displayName);
    void onWaitingEnded();
    void onHeldEnded();
    void onHeldRestored(const QString& number, const QString& displayName);
    void acceptWaitingCall();
    void rejectWaitingCall();
    void swapCalls();
    static QString shownName(const std::optional<BaseContact>& contact, const QString& fallback);

    CallManagerSupport& support_;
    std::shared_ptr<SipUAHelper> sipUAHelper_;
    CallPublisher& publisher_;
    const DoNotDisturb& dnd_;
    SipRegistrationKeeper* registration_ = nullptr;
    OutgoingCalls* outgoing_ = nullptr;
    SipCallManager* manager_ = nullptr;

    bool pendingAccept_ = false;
    // The number of the call the user accepted while its SIP call was missing.
    QString pendingAcceptNumber_;
    std::unique_ptr<OneShotTimer> pendingAcceptTimer_;
    // The model generation of the incoming call being presented.
    quint64 incomingGeneration_ = 0;
    bool answerInProgress_ = false;
    std::optional<QDateTime> lastAnswerAt_;
    std::unique_ptr<OneShotTimer> answerFirstTimer_;
    std::unique_ptr<OneShotTimer> answerRetryTimer_;
    std::unique_ptr<OneShotTimer> answerFreeTimer_;
    // Counts waiting calls: a lookup for one that ended or was taken changes nothing.
    quint64 waitingGeneration_ = 0;
    std::optional<BaseContact> waitingContact_;
};
