#pragma once

#include "home_fakes.h"
#include "platform/core/platform_services.h"
#include "sip/desktop/desktop_softphone.h"
#include "support/current_strings.h"
#include "support/fakes/fake_preferences.h"
#include "support/manual_timer.h"
#include "support/registry_scope.h"
#include "ui/call/sip_call/sip_bloc.h"
#include "ui/home/home_page.h"
#include "ui/home/home_tab.h"
#include "ui/login/login_bloc.h"
// The calls page the first slot builds.
#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "ui/call_history/call_bloc.h"
#include "ui/call_history/voice_mail_bloc.h"
#include "unit/contact_pages/contact_pages_fakes.h"
#include "unit/conversations/conversation_fakes.h"
#include "ui/message/conversation/conversation_bloc.h"
#include "ui/message/message_bloc.h"
// The settings page of its slot.
#include "ui/settings/do_not_disturb_switch.h"
#include "ui/settings/settings_bloc.h"
#include "unit/fax/fax_fakes.h"

#include <memory>

// The home shell's page slots, by index.
constexpr int kCalls = static_cast<int>(HomeTab::calls);
constexpr int kMessages = static_cast<int>(HomeTab::messages);
constexpr int kFax = static_cast<int>(HomeTab::fax);
constexpr int kSettings = static_cast<int>(HomeTab::settings);
constexpr int kContacts = static_cast<int>(HomeTab::contacts);

// A call manager that keeps the home shell's view-state slot.
class SlotCallManager : public FakeSipCallManager {
public:
    ViewAction viewAction;
    void setViewCallAction(ViewAction action) override { viewAction = std::move(action); }
};

// The registry a home page takes its controller and services from, over the
// fakes of HomeServices, with preferences of its own and a manual clock for
// the update check. The softphone starts closed.
struct HomeRegistry {
    RegistryScope scope;
    HomeServices services;
    std::shared_ptr<SlotCallManager> callManager = std::make_shared<SlotCallManager>();
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    CallStartJournal journal;
    std::shared_ptr<HeldCallRepository> calls = std::make_shared<HeldCallRepository>();
    // The business contacts of the contacts slot, answered by the test.
    std::shared_ptr<HeldContactRepository> contacts = std::make_shared<HeldContactRepository>();

    HomeRegistry()
    {
        services.callManager = callManager;
        PlatformServices platform;
        platform.preferences = preferences;
        PlatformServices::install(platform);
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([this](Injector&) { return services.logger; });
        i.registerSingleton<AccessManager>([this](Injector&) { return services.access; });
        i.registerSingleton<UserRepository>([this](Injector&) { return services.users; });
        i.registerSingleton<SipCallManager>([this](Injector&) { return callManager; });
        i.registerFactory<HomeBloC>([this](Injector&) { return services.makeBloc(); });
        // The softphone panel's call-screen controller.
        i.registerFactory<SipBloC>([this](Injector&) { return std::make_shared<SipBloC>(callManager); });
        i.registerFactory<LoginBloC>([this](Injector&) {
            return std::make_shared<LoginBloC>(services.users, services.logger, services.configs, services.access);
        });
        // The calls page of the first slot, over lists that never answer.
        i.registerFactory<CallBloC>([this](Injector&) {
            return std::make_shared<CallBloC>(calls, services.logger, std::make_shared<JournalDisaCallManager>(journal),
                                              services.access, std::make_shared<JournalConfigsRepository>(journal),
                                              std::make_shared<JournalPermissions>(journal));
        });
        i.registerFactory<VoiceMailBloC>([this](Injector&) {
            return std::make_shared<VoiceMailBloC>(
                calls, services.logger, std::make_shared<JournalDisaCallManager>(journal), services.access,
                std::make_shared<JournalConfigsRepository>(journal), std::make_shared<JournalPermissions>(journal));
        });
        // The contacts page of its slot, over a list that never answers.
        i.registerFactory<CallContactsBloC>([this](Injector&) {
            return std::make_shared<CallContactsBloC>(
                services.logger, contacts,
                std::make_shared<JournalDisaCallManager>(journal), std::make_shared<NoDeviceContacts>(), calls,
                services.access, std::make_shared<JournalConfigsRepository>(journal),
                std::make_shared<JournalPermissions>(journal));
        });
        // The conversations page of its slot, over a list that never answers
        // and a status bus of its own (the shell's badge tests count theirs).
        i.registerFactory<MessageBloC>([this](Injector&) {
            return std::make_shared<MessageBloC>(
                std::make_shared<HeldMessageRepository>(), services.logger, std::make_shared<FakeMercureRTManager>(),
                services.access, calls, std::make_shared<JournalDisaCallManager>(journal),
                std::make_shared<JournalConfigsRepository>(journal), std::make_shared<GlobalStatus>(),
                std::make_shared<JournalPermissions>(journal));
        });
        // The settings page of its slot, over the shell's fakes.
        i.registerFactory<SettingsBloC>([this](Injector&) {
            auto manager = callManager;
            const DoNotDisturbSwitch::SipLookup sip = [manager]() -> std::shared_ptr<SipCallManager> {
                return manager;
            };
            return std::make_shared<SettingsBloC>(
                services.users, services.calls, services.logger, services.access, services.configs, services.billing,
                services.permissions, std::make_shared<HeldContactRepository>(),
                std::make_shared<DoNotDisturbSwitch>(services.configs, services.globalStatus, sip), sip);
        });
        // A conversation screen (from a notification, a contact screen or the
        // list's detail pane), over a repository that answers nothing.
        i.registerFactory<ConversationBloC>([this](Injector&) {
            return std::make_shared<ConversationBloC>(
                std::make_shared<HeldMessageRepository>(), services.logger, calls,
                std::make_shared<FakeMercureRTManager>(), std::make_shared<JournalConfigsRepository>(journal),
                std::make_shared<JournalDisaCallManager>(journal), services.access, nullptr,
                std::make_shared<JournalPermissions>(journal));
        });
        // The fax page of its slot, over lists that never answer.
        i.registerFactory<FaxBloC>([this](Injector&) {
            return std::make_shared<FaxBloC>(std::make_shared<HeldFaxRepository>(), services.logger);
        });
        HomePage::setTimerFactory([this] { return std::make_unique<ManualOneShotTimer>(clock); });
        DesktopSoftphone::instance().load();
        DesktopSoftphone::instance().open().add(false);
        DesktopSoftphone::instance().inCall().add(false);
    }
    ~HomeRegistry()
    {
        HomePage::setTimerFactory({});
        DesktopSoftphone::instance().open().add(false);
        DesktopSoftphone::instance().inCall().add(false);
    }

    void roles(bool call, bool texting, bool fax, bool admin = false)
    {
        services.access->call = call;
        services.access->texting = texting;
        services.access->fax = fax;
        services.access->admin = admin;
    }
};
