#pragma once

#include "utils/rx/subscription.h"

#include <functional>
#include <memory>

class ConfigsRepository;
class GlobalStatus;
class SipCallManager;

// The one way a screen turns do-not-disturb on or off (the settings page's
// switch and "Incoming Call" alike): the status bus hears it, both stored
// preferences ("no_disturb", "real_dnd") take it, and the SIP registration's
// "X-DND" value follows it, so every view and the server agree.
class DoNotDisturbSwitch {
public:
    using SipLookup = std::function<std::shared_ptr<SipCallManager>()>;

    DoNotDisturbSwitch(std::shared_ptr<ConfigsRepository> configsRepository,
                       std::shared_ptr<GlobalStatus> globalStatus, SipLookup sipCallManager);

    // Announces `on` and stores it; answers the value actually stored (the
    // opposite when the store refused it, which is then announced too).
    bool store(bool on);
    // The registration's "X-DND" value takes `on`; while registered the
    // account registers again. `done` follows once the call manager answered
    // (at once without one).
    void applyToRegistration(bool on, std::function<void()> done);
    // Hands `onValue` every value announced from now on, wherever the change
    // was made, starting with the latest one when there is one.
    Subscription follow(std::function<void(bool)> onValue) const;

private:
    std::shared_ptr<ConfigsRepository> configsRepository_;
    std::shared_ptr<GlobalStatus> globalStatus_;
    SipLookup sipCallManager_;
};
