#pragma once

#include <memory>

class ConfigsRepository;
class SipUAHelper;

// Do-not-disturb as the call manager applies it: the REGISTER header the
// user agent sends (the last value set, first the stored one) and the
// refusal of incoming and waiting calls (the stored setting at that moment).
class DoNotDisturb {
public:
    DoNotDisturb(std::shared_ptr<ConfigsRepository> configsRepository, std::shared_ptr<SipUAHelper> sipUAHelper);

    // Takes the stored setting (off when unreadable) into the header.
    void start();
    // A new value from the settings: the header of the next registration.
    void set(bool value);
    // Before a full registration: the header follows the stored setting
    // (left as it is when unreadable).
    void applyStored();
    // Before a fast registration: the header follows the last value set.
    void applyCurrent();
    // Whether an incoming call is refused (busy) now.
    bool refusesCalls() const;

private:
    std::shared_ptr<ConfigsRepository> configsRepository_;
    std::shared_ptr<SipUAHelper> sipUAHelper_;
    bool on_ = false;
};
