#pragma once

#include "integration/rest/service_fixture.h"
#include "support/fakes/fake_network_status_handler.h"

#include "access/access_manager.h"
#include "data/api/billing_api_impl.h"
#include "data/api/fax_api_impl.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/fax_dao_impl.h"
#include "data/dao/user_dao.h"
#include "data/repositories_impl/billing_repository_impl.h"
#include "data/repositories_impl/fax_repository_ls_impl.h"
#include "support/fakes/domain_user_dao.h"
#include "support/fakes/fake_access_manager.h"

#include <QFile>
#include <QTemporaryDir>

// The fax and billing clients and repositories on the local test service.
// Each test signs in afresh and gets its own copy of the service's fax and
// billing data, so tests running side by side do not see each other's
// payments or faxes.
class FaxBillingFixture : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure()) return;
        faxApi = std::make_shared<FaxApiImpl>(network, baseApi);
        billingApi = std::make_shared<BillingApiImpl>(network, baseApi);
        faxDao = std::make_shared<FaxDAOImpl>(std::make_shared<BaseDAOImpl>(cacheDir.path()));
        faxRepo = std::make_shared<FaxRepositoryLSImpl>(userDao, faxApi, logger, networkStatus, faxDao);
        billingRepo = std::make_shared<BillingRepositoryImpl>(billingApi, logger, networkStatus, userDao,
                                                              [this] { return std::static_pointer_cast<AccessManager>(access); });
    }

    // The demo user (fax role, no billing role).
    void signInDemo()
    {
        const LoginModel login = signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
        adopt(login);
    }
    // The administrator, through the second factor.
    void signInAdmin()
    {
        const LoginModel first = signIn(QString::fromUtf8(kSecureEmail), QString::fromUtf8(kSecurePassword));
        const QString cookie = first.getExtraInfoForTwoFactor().value_or(QString());
        ASSERT_FALSE(cookie.isEmpty());
        auto checked = run<LoginModel>([&](auto ok, auto fail) {
            api->twoFactorCheckCode(QString::fromUtf8(kSecureCode), cookie, QString(), deviceId(), QStringLiteral("{}"), ok,
                                    fail);
        });
        ASSERT_TRUE(checked.value) << (checked.error ? checked.error->describe().toStdString() : "");
        tokens->saveNewToken(checked.value->token);
        adopt(*checked.value);
    }

    QString token() const { return tokens->token ? tokens->token->token : QString(); }
    QJsonObject tokenBody() const { return {{QStringLiteral("token"), token()}}; }

    // Waits for one repository answer.
    template <class T, class Call>
    std::optional<Result<T>> await(Call call)
    {
        std::optional<Result<T>> out;
        call([&](Result<T> r) { out.emplace(std::move(r)); });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out;
    }

    static QByteArray serviceDocument(const char* name)
    {
        QFile f(QStringLiteral(QUORVIX_SERVICE_DOCUMENTS "/") + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return f.readAll();
    }
    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
    // A document name no other test uses.
    static DocumentModel document(const QString& prefix)
    {
        return DocumentModel{prefix + QLatin1Char('_') + marker().left(8), QStringLiteral(".pdf")};
    }

    QTemporaryDir cacheDir;
    QString domain;
    std::shared_ptr<FakeNetworkStatusHandler> networkStatus = online();
    std::shared_ptr<DomainUserDao> userDao = std::make_shared<DomainUserDao>();
    std::shared_ptr<FakeAccessManager> access =
        std::make_shared<FakeAccessManager>(FakeAccessManager::Flags{.admin = true});
    std::shared_ptr<FaxApiImpl> faxApi;
    std::shared_ptr<BillingApiImpl> billingApi;
    std::shared_ptr<FaxDAOImpl> faxDao;
    std::shared_ptr<FaxRepositoryLSImpl> faxRepo;
    std::shared_ptr<BillingRepositoryImpl> billingRepo;

    // Online unless a test says otherwise.
    static std::shared_ptr<FakeNetworkStatusHandler> online()
    {
        auto status = std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::ethernet);
        status->platformStatus = NetworkStatus::ethernet;
        return status;
    }
    void goOffline() { networkStatus->status = networkStatus->platformStatus = NetworkStatus::none; }

private:
    void adopt(const LoginModel& login)
    {
        ASSERT_TRUE(login.user && login.user->domain);
        domain = *login.user->domain;
        userDao->domain = domain;
        controlCall("POST", ApiRoute("/_test/fax/isolate"), tokenBody());
        controlCall("POST", ApiRoute("/_test/billing/isolate"), tokenBody());
    }
};
