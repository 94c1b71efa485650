#pragma once

#include "access/device_permission_manager_impl.h"
#include "sign_in_fakes.h"
#include "support/registry_scope.h"
#include "ui/forgot_password/forgot_password_bloc.h"
#include "ui/login/login_bloc.h"
#include "ui/home/home_bloc.h"
#include "ui/splash/splash_bloc.h"
// The calls page the home page may open on.
#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "ui/call_history/call_bloc.h"
#include "ui/call_history/voice_mail_bloc.h"

#include <memory>

// A registry with the sign-in controllers over fake repositories, for the
// pages of one test.
struct SignInRegistry {
    RegistryScope scope;
    std::shared_ptr<DeferredUserRepository> users = std::make_shared<DeferredUserRepository>();
    std::shared_ptr<FakeConfigsRepository> configs = std::make_shared<FakeConfigsRepository>();
    std::shared_ptr<FakeAccessManager> access = std::make_shared<FakeAccessManager>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    CallStartJournal journal;
    std::shared_ptr<HeldCallRepository> calls = std::make_shared<HeldCallRepository>();

    SignInRegistry()
    {
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([this](Injector&) { return logger; });
        i.registerSingleton<UserRepository>([this](Injector&) { return users; });
        i.registerSingleton<ConfigsRepository>([this](Injector&) { return configs; });
        i.registerSingleton<AccessManager>([this](Injector&) { return access; });
        i.registerSingleton<DevicePermissionManager>(
            [](Injector&) { return std::make_shared<DevicePermissionManagerImpl>(); });
        i.registerFactory<SplashBloC>([this](Injector&) { return std::make_shared<SplashBloC>(users, configs, logger); });
        i.registerFactory<LoginBloC>(
            [this](Injector&) { return std::make_shared<LoginBloC>(users, logger, configs, access); });
        i.registerFactory<ForgotPasswordBloC>([this](Injector&) { return std::make_shared<ForgotPasswordBloC>(users); });
        // The home shell a completed sign-in opens, without its services.
        i.registerFactory<HomeBloC>([this](Injector&) {
            return std::make_shared<HomeBloC>(nullptr, nullptr, logger, access, nullptr, users, nullptr, nullptr,
                                              configs, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        });
        i.registerFactory<CallBloC>([this](Injector&) {
            return std::make_shared<CallBloC>(calls, logger, std::make_shared<JournalDisaCallManager>(journal), access,
                                              configs, std::make_shared<JournalPermissions>(journal));
        });
        i.registerFactory<VoiceMailBloC>([this](Injector&) {
            return std::make_shared<VoiceMailBloC>(calls, logger, std::make_shared<JournalDisaCallManager>(journal),
                                                   access, configs, std::make_shared<JournalPermissions>(journal));
        });
    }
};
