#pragma once

#include "utils/rx/subscription.h"

#include <QWidget>

#include <functional>
#include <memory>

class CallRepository;
class DesktopCallWaiting;
class DesktopParkingSlots;
class DesktopToolbar;
class DesktopToolbarButton;
class SipBloC;
class SipCallManager;
class SoftphoneActiveCallCard;
class SoftphoneCallWaitingCard;
class SoftphoneCallingCard;
class SoftphoneDialer;
class SoftphoneHeldCallCard;
class SoftphoneIncomingCard;
class SoftphonePanelModel;
class SoftphoneParkSection;
class TXText;

// The desktop phone: a 320 wide column at the right of the home shell,
// shown while the softphone is open. From top to bottom: the header (a
// window drag area with the close button), the waiting-call and held-call
// cards when such calls exist, one main card by the current call's state
// (the dialer without a call) and the parked-calls section. It acts through
// its own call-screen controller, the call repository's outgoing-call
// request and the park slots; it never talks to the SIP layer.
class SoftphonePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    struct Services {
        std::shared_ptr<SipBloC> bloc;
        std::shared_ptr<SipCallManager> callManager;
        std::shared_ptr<CallRepository> callRepository;
        DesktopParkingSlots* parkingSlots = nullptr;
        DesktopCallWaiting* callWaiting = nullptr;
        // The close button (the softphone's close: hidden and remembered).
        std::function<void()> close;
    };

    // On the registry's services and the process's desktop call services.
    explicit SoftphonePanel(QWidget* parent = nullptr);
    explicit SoftphonePanel(Services services, QWidget* parent = nullptr);
    ~SoftphonePanel() override;

    SoftphonePanelModel* model() const { return model_; }
    DesktopToolbar* header() const { return header_; }
    DesktopToolbarButton* closeButton() const { return close_; }
    SoftphoneDialer* dialer() const { return dialer_; }
    SoftphoneCallingCard* callingCard() const { return calling_; }
    SoftphoneIncomingCard* incomingCard() const { return incoming_; }
    SoftphoneActiveCallCard* activeCard() const { return active_; }
    SoftphoneCallWaitingCard* waitingCard() const { return waiting_; }
    SoftphoneHeldCallCard* heldCard() const { return held_; }
    SoftphoneParkSection* parkSection() const { return park_; }
    // Why the last call ended, or which device the call is missing.
    TXText* notice() const { return notice_; }
    // The main card shown now.
    QWidget* mainCard() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static Services fromRegistry();
    void refresh();

    Services services_;
    SoftphonePanelModel* model_;
    DesktopToolbar* header_;
    DesktopToolbarButton* close_;
    SoftphoneCallWaitingCard* waiting_;
    QWidget* waitingGap_;
    SoftphoneHeldCallCard* held_;
    QWidget* heldGap_;
    SoftphoneDialer* dialer_;
    SoftphoneCallingCard* calling_;
    SoftphoneIncomingCard* incoming_;
    SoftphoneActiveCallCard* active_;
    SoftphoneParkSection* park_;
    TXText* notice_;
    QWidget* noticeGap_;
    Subscription waitingSubscription_;
    Subscription heldSubscription_;
};
