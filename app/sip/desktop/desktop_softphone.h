#pragma once

#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <QString>

#include <functional>
#include <memory>

class Preferences;
class SipCallManager;

// Whether the softphone panel beside the pages is open, remembered across
// restarts as the user last left it, opened for a call without changing
// what is remembered, and whether a call is in progress (the side bar marks
// its phone entry then). One instance for the process.
class DesktopSoftphone {
public:
    static inline const QString kOpenKey = QStringLiteral("desktop_softphone_open");
    using CallManagerLookup = std::function<std::shared_ptr<SipCallManager>()>;

    static DesktopSoftphone& instance();
    // For tests: the preferences and the call manager of their own (no
    // preferences: the process's store; no lookup: the registry's manager).
    DesktopSoftphone(std::shared_ptr<Preferences> preferences, CallManagerLookup callManager);
    ~DesktopSoftphone();

    BehaviorSubject<bool>& open() { return open_; }
    BehaviorSubject<bool>& inCall() { return inCall_; }
    bool isOpen() const { return open_.value(); }
    bool isInCall() const { return inCall_.value(); }

    // The first time only: follows the call manager's calls and reads the
    // remembered choice.
    void load();
    void toggle() { set(!open_.value()); }
    void close() { set(false); }
    // Opens the panel for a call; what is remembered does not change.
    void openForCall();
    bool isLoaded() const { return loaded_; }

private:
    DesktopSoftphone();
    void set(bool value);
    std::shared_ptr<Preferences> preferences() const;

    std::shared_ptr<Preferences> preferences_;
    CallManagerLookup callManager_;
    BehaviorSubject<bool> open_{false};
    BehaviorSubject<bool> inCall_{false};
    Subscription callSubscription_;
    bool loaded_ = false;
};
