#pragma once

#include "sip/desktop/park_slot.h"
#include "utils/rx/behavior_subject.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CallRepository;
class SipUAHelper;

// The live state of the PBX's four call-park slots ("*5901" … "*5904"),
// from the dialog-event subscriptions the SIP wrapper makes to
// "sip:park+<code>@<domain>", plus what the PBX does not tell: who this
// user parked or took back, and when. Parking is a blind transfer of the
// current call to a slot code (the caller does it); retrieving is an
// ordinary outgoing call to the code.
//
// One instance for the process; everything runs on the UI event loop and
// every change publishes a fresh list.
class DesktopParkingSlots {
public:
    // What the user took back out of a slot, for the call that picks it up.
    struct Retrieved {
        std::optional<QString> caller;
        int position = 0;
        bool operator==(const Retrieved&) const = default;
    };
    using CallRepositoryLookup = std::function<std::shared_ptr<CallRepository>()>;
    using Clock = std::function<QDateTime()>;

    static DesktopParkingSlots& instance();
    // For tests: the call repository retrieve() dials through (none: the
    // registry's) and the clock of the park times (none: local time).
    DesktopParkingSlots(CallRepositoryLookup callRepository, Clock clock);

    // The four slots in position order.
    // (Named apart from Qt's "slots" keyword.)
    BehaviorSubject<QList<ParkSlot>>& parkSlots() { return slots_; }
    QList<ParkSlot> currentSlots() const { return slots_.value(); }
    static const QStringList& codes();

    // Subscribes the four slots once per start of the wrapper's user agent,
    // and routes the subscriptions' NOTIFYs here.
    void ensureSubscribed(SipUAHelper& helper, const QString& domain);
    std::optional<QDateTime> subscribedAt() const { return subscribedAt_; }

    // Marks the slot busy, parked by this user, now.
    void markParked(const QString& code, const QString& callerLabel);
    // Remembers the slot's caller and position under the code, shows the
    // slot free at once and dials the code.
    void retrieve(const QString& code);
    // The record retrieve() kept for `code` (or the current call's number).
    std::optional<Retrieved> retrievedFor(const QString& code) const;
    void clearRetrieved(const QString& code);

    // A NOTIFY of the park subscription to `subscriptionTarget` (which names
    // the slot) with its dialog-info body.
    void handleNotify(const QString& subscriptionTarget, const QString& body);
    // The parked party's label in a dialog-info body: the remote identity,
    // else the local one, skipping the slot's own park address; none when
    // neither names one.
    static std::optional<QString> callerFrom(const QString& body);
    // Whether a dialog-info body reports a dialog in progress (a call parked).
    static bool bodyShowsBusy(const QString& body);

private:
    DesktopParkingSlots();
    void update(const QString& code, const std::function<ParkSlot(const ParkSlot&)>& change);
    QDateTime now() const;

    CallRepositoryLookup callRepository_;
    Clock clock_;
    BehaviorSubject<QList<ParkSlot>> slots_;
    std::optional<QDateTime> subscribedAt_;
    QHash<QString, Retrieved> retrieved_;
};
