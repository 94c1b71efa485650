#pragma once

#include "access/device_permission_manager_impl.h"
#include "sign_in_fakes.h"
#include "support/registry_scope.h"
#include "ui/forgot_password/forgot_password_bloc.h"
#include "ui/login/login_bloc.h"
#include "ui/splash/splash_bloc.h"

#include <memory>

// A registry with the sign-in controllers over fake repositories, for the
// pages of one test.
struct SignInRegistry {
    RegistryScope scope;
    std::shared_ptr<DeferredUserRepository> users = std::make_shared<DeferredUserRepository>();
    std::shared_ptr<FakeConfigsRepository> configs = std::make_shared<FakeConfigsRepository>();
    std::shared_ptr<CountingAccessManager> access = std::make_shared<CountingAccessManager>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();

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
    }
};
