#pragma once

#include "sip/desktop/desktop_parking_slots.h"
#include "sip/sip_call_model.h"
#include "utils/rx/subscription.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class CallRepository;
class SipBloC;
class SipCallManager;

// The softphone panel's state and decisions, without its views: the
// current call (from the call-screen controller), which main card shows,
// the identity the cards show, the dial input, the in-call keypad and its
// digits, the duration text, and parking and retrieving from the slot chips.
// Every change is announced with changed().
class SoftphonePanelModel : public QObject {
    Q_OBJECT
public:
    enum class MainCard { dialer, incoming, calling, active };
    // What a park chip does when clicked.
    enum class ChipAction { retrieve, park, none };

    SoftphonePanelModel(std::shared_ptr<SipBloC> bloc, std::shared_ptr<SipCallManager> callManager,
                        std::shared_ptr<CallRepository> callRepository, DesktopParkingSlots& parkingSlots,
                        QObject* parent = nullptr);
    ~SoftphonePanelModel() override;

    // Seeds the current call from the manager and follows the controller.
    void start();

    SipBloC& bloc() const { return *bloc_; }
    DesktopParkingSlots& parkingSlots() const { return parkingSlots_; }

    // --- The current call and its identity

    const SipCallModelRef& currentCall() const { return current_; }
    static MainCard mainCardFor(const SipCallModelRef& call);
    MainCard mainCard() const { return mainCardFor(current_); }
    // A call is up: connected (either way) or held.
    bool inActiveCall() const;
    std::optional<DesktopParkingSlots::Retrieved> retrieval() const;
    QString displayName() const;
    QString displayNumber() const;
    // Up to two upper-case first letters of the name's words that begin with
    // a letter; "" when none does.
    static QString initials(const QString& name);
    // The duration text of the call, "00:00" before the first one.
    QString durationText() const;
    // What the user must know: while a call is on, which of its devices is
    // missing; after a call that ended for a reason other than a hang-up (or
    // could not start), why, until the user dials again.
    QString noticeText() const;

    // --- The dialer

    QString dialText() const { return dialText_; }
    // Keeps only 0-9, "*", "#" and "+".
    void setDialText(const QString& text);
    // A key of the keypad: its character at the end; a long press on "0" "+".
    void appendDialKey(const QString& key);
    void longPressDialKey(const QString& key);
    void backspace();
    // Asks for an outgoing call to the trimmed input, then empties it;
    // nothing for a blank input.
    void placeCall();

    // --- The in-call keypad

    bool keypadShown() const { return keypadShown_; }
    void toggleKeypad();
    QString dtmfDigits() const { return dtmfDigits_; }
    // Adds the key to the digits shown and sends it as a tone.
    void sendTone(const QString& key);

    // --- Park slots

    // name + " (" + number + ")" when the name is not empty, does not contain
    // the number and the number is not empty; the number when the name is
    // empty; the name otherwise.
    static QString parkLabel(const QString& name, const QString& number);
    ChipAction chipAction(const ParkSlot& slot) const;
    // Retrieves a busy slot, or parks the current call in a free one.
    void clickChip(const ParkSlot& slot);

signals:
    void changed();

private:
    void onCall(const SipCallModelRef& call);

    std::shared_ptr<SipBloC> bloc_;
    std::shared_ptr<SipCallManager> callManager_;
    std::shared_ptr<CallRepository> callRepository_;
    DesktopParkingSlots& parkingSlots_;
    SipCallModelRef current_;
    bool keypadShown_ = false;
    QString dtmfDigits_;
    QString dialText_;
    bool endNoticeDismissed_ = false;
    Subscription callSubscription_;
    Subscription timerSubscription_;
    Subscription slotsSubscription_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
