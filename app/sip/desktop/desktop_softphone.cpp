#include "sip/desktop/desktop_softphone.h"

#include "di/injector.h"
#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"
#include "sip/sip_call_manager.h"

DesktopSoftphone& DesktopSoftphone::instance()
{
    static DesktopSoftphone softphone;
    return softphone;
}

DesktopSoftphone::DesktopSoftphone() : DesktopSoftphone(nullptr, nullptr) {}

DesktopSoftphone::DesktopSoftphone(std::shared_ptr<Preferences> preferences, CallManagerLookup callManager)
    : preferences_(std::move(preferences)), callManager_(std::move(callManager))
{
}

DesktopSoftphone::~DesktopSoftphone()
{
    callSubscription_.cancel();
}

std::shared_ptr<Preferences> DesktopSoftphone::preferences() const
{
    if (preferences_) return preferences_;
    return PlatformServices::current().preferences;
}

void DesktopSoftphone::load()
{
    if (loaded_) return;
    loaded_ = true;
    std::shared_ptr<SipCallManager> manager;
    try {
        if (callManager_) {
            manager = callManager_();
        } else if (Injector* injector = Injector::instance()) {
            manager = injector->getOptionalDependency<SipCallManager>();
        }
    } catch (...) {
        manager.reset();
    }
    if (manager) {
        callSubscription_ = manager->getCallStream().listen([this](const SipCallModelRef& call) {
            inCall_.add(call && call->state != CallState::NONE);
        });
    }
    try {
        const std::shared_ptr<Preferences> prefs = preferences();
        const std::optional<QVariant> saved = prefs ? prefs->value(kOpenKey) : std::nullopt;
        open_.add(saved && saved->toBool());
    } catch (...) {
    }
}

void DesktopSoftphone::set(bool value)
{
    open_.add(value);
    try {
        if (const std::shared_ptr<Preferences> prefs = preferences()) prefs->setValue(kOpenKey, value);
    } catch (...) {
    }
}

void DesktopSoftphone::openForCall()
{
    if (!open_.value()) open_.add(true);
}
