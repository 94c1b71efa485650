#pragma once

#include "app.h"
#include "data/dao/token_dao.h"
#include "data/secure/keychain_secure_store_backend.h"
#include "data/secure/secure_store.h"
#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "platform/core/platform_services.h"
#include "platform/core/settings_preferences.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/language_controller.h"
#include "res/strings/toolkit_localizations.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/theme_controller.h"
#include "support/fakes/call_manager_fakes.h"
#include "support/wait.h"
#include "ui/base/notices/app_toast.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/home/desktop_side_nav.h"
#include "ui/home/home_page.h"
#include "ui/home/home_tab.h"
#include "ui/home/side_nav_item.h"
#include "ui/login/login_field.h"
#include "ui/message/conversation/conversation_page.h"
#include "ui/message/message_page.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

// The whole program, started as a user starts it, against the local test
// service. Each test is a fresh computer: its own keyring items (a keyring
// service of its own on the test peers' Secret Service) and its own
// preferences, which outlive a restart of the program. Tear-down ends the
// program and puts back what it changed for the whole process.
class SignInFixture : public ::testing::Test {
protected:
    // Answers from the service over the network: generous, only against hangs.
    static constexpr int kPageWaitMs = 20000;

    // `keyringPrefix` names this suite's keyring services; `window` is the
    // size of the program's window.
    explicit SignInFixture(QString keyringPrefix, QSize window = QSize(1200, 800))
        : keyringPrefix_(std::move(keyringPrefix)), window_(window)
    {
    }

    void SetUp() override
    {
        serviceUrl = qEnvironmentVariable("QUORVIX_TEST_SERVICE_URL");
        ASSERT_FALSE(serviceUrl.isEmpty() || qEnvironmentVariableIsEmpty("QUORVIX_CONFIG"))
            << "run through scripts/test (tests/peers/with-peers starts the local test service)";
        ASSERT_TRUE(home.isValid());
        // This computer: its keyring items and its preferences.
        keyringService = keyringPrefix_ + QUuid::createUuid().toString(QUuid::Id128);
        prefs = std::make_shared<SettingsPreferences>(home.filePath(QStringLiteral("Quorvix.conf")));
        store = std::make_shared<SecureStore>(std::make_shared<KeychainSecureStoreBackend>(keyringService));
        ThemeController::instance().resetForTesting();
        LanguageController::instance().resetForTesting();
    }

    void TearDown() override
    {
        stop();
        AppToast::dismiss();
        ThemeController::instance().resetForTesting();
        LanguageController::instance().resetForTesting();
        AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
        CustomLocalizationsDelegate().load(AppLocale::english());
        ToolkitLocalizations::load(AppLocale::english());
        SecureStore::setInstanceForTesting(nullptr);
        PlatformServices::install({});
    }

    // Starts the program on this computer, as the start-up sequence does.
    void start()
    {
        PlatformServices services;
        services.preferences = prefs;
        PlatformServices::install(services);
        SecureStore::setInstanceForTesting(store);
        store->init();
        Injector::setInstanceForTesting(nullptr);
        Injector::initProd();
        // The call side's repository comes with another part of the program;
        // a build without it gets a stand-in that has no extensions, so the
        // call manager a resumed session starts can be built.
        Injector& injector = *Injector::instance();
        if (!injector.isRegistered<CallRepository>())
            injector.registerSingleton<CallRepository>([](Injector&) { return std::make_shared<FakeCallRepository>(); });
        ThemeController::instance().load();
        LanguageController::instance().load();
        root = new QuorvixApp();
        root->resize(window_);
        root->show();
    }

    // Ends the program: the root view and every service go.
    void stop()
    {
        if (root) {
            delete root;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        Injector::setInstanceForTesting(nullptr);
    }

    void restart()
    {
        stop();
        start();
    }

    AppNavigator* nav() const { return root->navigator(); }

    template <class Page>
    Page* waitForPage()
    {
        Page* page = nullptr;
        const bool found = waitUntil(
            [&] {
                page = qobject_cast<Page*>(nav()->top());
                return page != nullptr;
            },
            kPageWaitMs);
        EXPECT_TRUE(found) << "waited for " << Page::staticMetaObject.className() << ", top is "
                           << (nav()->top() ? nav()->top()->metaObject()->className() : "nothing");
        return page;
    }

    static void type(LoginField* field, const QString& text)
    {
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), text);
    }

    // A request to the test service's own address `path` (its test controls),
    // trusting the test authority.
    QNetworkRequest serviceRequest(const QString& path) const
    {
        QNetworkRequest request(QUrl(serviceUrl + path));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = tls.caCertificates();
        cas << QSslCertificate::fromPath(qEnvironmentVariable("QUORVIX_TEST_CA_CERT"));
        tls.setCaCertificates(cas);
        request.setSslConfiguration(tls);
        return request;
    }

    // The signed-in session gets its own copy of its domain's conversations,
    // as seeded: what it reads or changes, tests beside it do not see.
    void isolateConversations()
    {
        const auto token = Injector::instance()->getDependency<TokenDao>()->getSavedToken();
        ASSERT_TRUE(token);
        QNetworkAccessManager manager;
        QNetworkRequest request = serviceRequest(QStringLiteral("/_test/conversations/isolate"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply =
            manager.post(request, QJsonDocument(QJsonObject{{QStringLiteral("token"), token->token}}).toJson());
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, kPageWaitMs));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }

    static void openSlot(HomePage* home, HomeTab tab)
    {
        QTest::mouseClick(home->sideNav()->item(static_cast<int>(tab)), Qt::LeftButton);
    }

    // Opens Conversations in the home shell and the conversation `id` from
    // its list into the list's pane; null when it is not listed in time.
    static ConversationPage* openConversation(HomePage* home, const QString& id)
    {
        openSlot(home, HomeTab::messages);
        MessagePage* list = nullptr;
        int row = -1;
        waitUntil(
            [&] {
                list = qobject_cast<MessagePage*>(home->pageAt(static_cast<int>(HomeTab::messages)));
                if (!list || list->controller().isLoading()) return false;
                for (int r = 0; r < list->model().rowCount() && row < 0; ++r)
                    if (list->model().rowAt(r).thread.id == id) row = r;
                return row >= 0;
            },
            kPageWaitMs);
        if (row < 0) return nullptr;
        list->openRow(row);
        return list->conversationPane();
    }

    QString serviceUrl;
    QString keyringService;
    QTemporaryDir home;
    std::shared_ptr<SettingsPreferences> prefs;
    std::shared_ptr<SecureStore> store;
    QPointer<QuorvixApp> root;

private:
    QString keyringPrefix_;
    QSize window_;
};
