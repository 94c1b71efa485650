#pragma once

#include "data/api/message_api_impl.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/message_dao_impl.h"
#include "data/repositories_impl/message_repository_ls_impl.h"
#include "integration/rest/service_fixture.h"
#include "unit/messages/message_fakes.h"

#include <QTemporaryDir>

inline const char* kDemoDomain = "7d0b1f3e-0c55-4c1e-9a43-2b7a1f0f5a01";
inline const char* kTexterEmail = "texter@quorvix.test";
inline const char* kTexterPassword = "Texter-Passw0rd";

// The conversations client and repository against the local test service,
// signed in with a session of its own whose conversations no other test
// sees (the service's isolate control); the cache in a folder of the test.
class MessagesServiceFixture : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(cacheDir.isValid());
        messageApi = std::make_shared<MessageAPIImpl>(network, baseApi, settings.conversationsBaseUrl);
        messageDao = std::make_shared<MessageDAOImpl>(std::make_shared<BaseDAOImpl>(cacheDir.path()));
        repo = std::make_shared<MessageRepositoryLSImpl>(messageApi, userDao, logger, messageDao, networkStatus,
                                                         tokens, [this] { return access; });
    }

    // Signs in (the demo account by default), keeps the domain as the user
    // store does and gives the session its own conversations.
    LoginModel signInIsolated(const char* email = kDemoEmail, const char* password = kDemoPassword)
    {
        const LoginModel login = signIn(QString::fromUtf8(email), QString::fromUtf8(password));
        if (login.user) userDao->domain = login.user->domain;
        controlCall("POST", ApiRoute("/_test/conversations/isolate"), {{QStringLiteral("token"), accessToken()}});
        return login;
    }

    QString accessToken() const { return tokens->token ? tokens->token->token : QString(); }

    // What this session sent and how often each endpoint was asked.
    QJsonObject inspect()
    {
        return controlCall("POST", ApiRoute("/_test/conversations/inspect"), {{QStringLiteral("token"), accessToken()}})
            .toObject();
    }
    void fault(const char* endpoint, int status, int times = 1)
    {
        controlCall("POST", ApiRoute("/_test/conversations/fault"),
                    {{QStringLiteral("token"), accessToken()},
                     {QStringLiteral("endpoint"), QString::fromUtf8(endpoint)},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("times"), times}});
    }
    // The requests this session made whose path holds `path`, oldest first.
    QJsonArray requestsOf(const QString& path)
    {
        QJsonArray out;
        const QString bearer = QStringLiteral("bearer ") + accessToken();
        for (const QJsonValue& r : requestsWith(path)) {
            const QJsonObject headers = r[QStringLiteral("headers")].toObject();
            for (auto it = headers.begin(); it != headers.end(); ++it) {
                if (it.key().compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0
                    && it.value().toString().compare(bearer, Qt::CaseInsensitive) == 0)
                    out.append(r);
            }
        }
        return out;
    }

    template <class T, class Call>
    Result<T> await(Call call)
    {
        std::optional<Result<T>> out;
        call([&](Result<T> r) { out = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out ? *out : Result<T>::error(QStringLiteral("no answer"));
    }

    Result<QList<MessageThread>> load(const QString& term, ConversationQuery query = {})
    {
        return await<QList<MessageThread>>([&](auto done) { repo->getConversationEntries(term, query, done); });
    }

    QTemporaryDir cacheDir;
    std::shared_ptr<FakeMessageUserDao> userDao = std::make_shared<FakeMessageUserDao>();
    std::shared_ptr<FakeNetworkStatusHandler> networkStatus = std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::wifi);
    std::shared_ptr<FakeAccessManager> access = std::make_shared<FakeAccessManager>(FakeAccessManager::Flags{
        .call = false, .fax = false, .callBlock = false, .voicemail = false, .removeTexting = true});
    std::shared_ptr<MessageAPIImpl> messageApi;
    std::shared_ptr<MessageDAOImpl> messageDao;
    std::shared_ptr<MessageRepositoryLSImpl> repo;
};
