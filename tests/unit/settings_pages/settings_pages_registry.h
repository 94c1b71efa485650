/*
 * Fills a registry with the controllers behind the calling-mode, forwarding, business-number and
 * verification pages, all built over one shared set of fakes, so that what one page stores is what
 * another page reads.
 */
#pragma once

#include "settings_pages_fakes.h"
#include "support/registry_scope.h"
#include "ui/settings/call_forwarding/call_forwarding_bloc.h"
#include "ui/settings/calling_mode/calling_mode_bloc.h"
#include "ui/settings/change_business_number_bloc.h"
#include "ui/verification_number/verification_number_bloc.h"

#include <memory>

// A registry with the calling-mode and forwarding controllers over fakes.
struct SettingsPagesRegistry {
    RegistryScope scope;
    std::shared_ptr<ModeConfigs> configs = std::make_shared<ModeConfigs>();
    std::shared_ptr<SettingsCallRepository> calls = std::make_shared<SettingsCallRepository>();
    std::shared_ptr<FakeAccessManager> access = std::make_shared<FakeAccessManager>();
    std::shared_ptr<CallStateManager> sip = std::make_shared<CallStateManager>();
    std::shared_ptr<SettingsLogger> logger = std::make_shared<SettingsLogger>();

    SettingsPagesRegistry()
    {
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([this](Injector&) { return logger; });
        i.registerSingleton<SipCallManager>([this](Injector&) { return sip; });
        // Each lambda captures this and reads the members when it runs, so the object has to stay
        // where it was built: the lambdas would go on pointing at the original of a copy. The
        // access manager is handed straight to this controller and is not registered here.
        i.registerFactory<CallingModeBloC>(
            [this](Injector&) { return std::make_shared<CallingModeBloC>(configs, logger, calls, access, sip); });
        i.registerFactory<CallForwardingBloC>(
            [this](Injector&) { return std::make_shared<CallForwardingBloC>(calls, logger); });
        // The business-number row opens the picker.
        i.registerFactory<ChangeBusinessNumberBloC>(
            [this](Injector&) { return std::make_shared<ChangeBusinessNumberBloC>(calls, logger); });
        // The mobile-number row opens the verification pages.
        i.registerFactory<VerificationNumberBloC>(
            [this](Injector&) { return std::make_shared<VerificationNumberBloC>(calls, logger); });
    }
};
