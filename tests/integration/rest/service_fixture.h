/*
 * Builds a REST client stack against a test service that is already running and turns its callback
 * API into calls that block. SetUp wires the parts in dependency order: settings, TLS, token
 * store, network handler, then the two API objects that share that handler. The token store links
 * the steps of a test: what signIn saves there is what later requests are sent with. A second
 * handler, kept apart from the stack under test, drives the service's /_test routes, so a test can
 * change the service's state or read back what it received.
 */
#pragma once

#include "data/api/base_api.h"
#include "data/api/user_api_impl.h"
#include "data/dao/token_dao.h"
#include "data/global_status/global_status.h"
#include "data/network/network_handler.h"
#include "di/service_settings.h"
#include "support/fakes/memory_token_dao.h"
#include "support/wait.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Keeps every line the transport writes.
class CapturingLogger : public Logger {
public:
    // Ordinary lines and failure reports go to separate lists, so a test can count the reports of
    // a failed request without sorting them out of the traffic.
    void log(const QString& message) override { lines << message; }
    void error(const QString& report) override { reports << report; }
    QStringList lines;
    QStringList reports;
};

// The REST stack wired to the local test service (tests/service), which the
// test peers start and announce through QUORVIX_TEST_SERVICE_URL and
// QUORVIX_TEST_SERVICE_CONFIG.
class ServiceFixture : public ::testing::Test {
protected:
    // Runs before each test, so stores and logs start empty. A fatal assertion here returns at
    // once, and the test body is then not run with half the stack missing.
    void SetUp() override
    {
        serviceUrl = qEnvironmentVariable("QUORVIX_TEST_SERVICE_URL");
        const QString config = qEnvironmentVariable("QUORVIX_TEST_SERVICE_CONFIG");
        ASSERT_FALSE(serviceUrl.isEmpty() || config.isEmpty())
            << "QUORVIX_TEST_SERVICE_URL / QUORVIX_TEST_SERVICE_CONFIG are not set: run through scripts/test "
               "(tests/peers/with-peers starts the local test service)";
        QString error;
        // The override is laid over the settings of the build. Problems with it come back as text
        // in error, so a non-empty string stops the set-up.
        settings = ServiceSettings::withOverride(ServiceSettings::fromBuild(), config, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_FALSE(settings.extraCaCertificates.isEmpty());
        // Built once: it reads the system's authorities from disk.
        tls = settings.sslConfiguration();

        tokens = std::make_shared<MemoryTokenDao>();
        logger = std::make_shared<CapturingLogger>();
        status = std::make_shared<GlobalStatus>();
        network = std::make_shared<NetworkHandler>(tokens, logger, settings.apiBaseUrl, tls);
        device = QUuid::createUuid().toString(QUuid::Id128);
        // The callback reads device through this when it is called, so the fixture has to outlive
        // baseApi.
        baseApi = std::make_shared<BaseApi>(tokens, network, status, settings.authBaseUrl, [this] {
            return std::optional<DeviceIdentity>(DeviceIdentity{device, QStringLiteral("{\"os\":\"linux\"}")});
        });
        api = std::make_shared<UserAPIImpl>(network, baseApi, tokens, settings.authBaseUrl);
        // Takes the service's root as its base and has no logger, so control calls leave no
        // entries in the lists that tests count and search.
        control = std::make_shared<NetworkHandler>(tokens, nullptr, serviceUrl, tls);
    }

    // A fresh device per test: a device trusted by one test never skips
    // another test's second factor.
    QString deviceId() const { return device; }
    // A fresh UUID put into a path or query lets requestsWith pick out one request among those the
    // service has recorded.
    static QString marker() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // A call of the service's test controls, waited for.
    QJsonValue controlCall(const QByteArray& method, const ApiRoute& route, const QJsonObject& body = {})
    {
        std::optional<HttpResponse> response;
        std::optional<AppError> failure;
        RequestOptions options;
        // Control calls ask for no authentication, so they do not depend on a stored token that
        // the test has just expired or replaced.
        options.requireAuth = false;
        options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
        auto done = [&](const HttpResponse& r) { response = r; };
        auto failed = [&](const AppError& e) { failure = e; };
        // A method other than "GET" goes out as a POST, and body is ignored for a GET.
        if (method == "GET") control->get(route, done, failed, options);
        else control->postWithEncode(route, QString::fromUtf8(QJsonDocument(body).toJson()), done, failed, options);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(waitUntil([&] { return response || failure; }));
        // Without a response the test is marked failed and a null value is returned. The callers'
        // toArray and toObject turn that into an empty container, so they carry on without a
        // crash.
        if (!response) {
            ADD_FAILURE() << "control call failed: " << (failure ? failure->describe().toStdString() : "no answer");
            return {};
        }
        EXPECT_EQ(response->statusCode, 200) << response->body.toStdString();
        const QJsonDocument doc = QJsonDocument::fromJson(response->body.toUtf8());
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }

    // Requests the service received that carry `marker`.
    QJsonArray requestsWith(const QString& m)
    {
        return controlCall("GET", ApiRoute("/_test/requests").query(QStringLiteral("marker"), m)).toArray();
    }

    // The session can be named by a token it has already replaced. -1 means the answer held no
    // number, so a missing count cannot pass for zero refreshes.
    int refreshCount(const QString& anyToken)
    {
        return controlCall("GET", ApiRoute("/_test/session").query(QStringLiteral("token"), anyToken))
            .toObject()
            .value(QStringLiteral("refresh_count"))
            .toInt(-1);
    }

    // Both fields stay empty while the answer is pending, and also after a wait that timed out.
    template <class T>
    struct Outcome {
        std::optional<T> value;
        std::optional<AppError> error;
        bool done() const { return value || error; }
    };

    // The caller names T and passes a callable that takes a success and a failure callback.
    // run<User>, for example, hands it a callback that stores a User in value and one that stores
    // the error.
    template <class T, class Call>
    Outcome<T> run(Call call)
    {
        Outcome<T> out;
        call([&](T v) { out.value = std::move(v); }, [&](const AppError& e) { out.error = e; });
        EXPECT_TRUE(waitUntil([&] { return out.done(); }));
        return out;
    }

    // Signs in and keeps the tokens in the store, as the user repository does.
    LoginModel signIn(const QString& email, const QString& password)
    {
        auto out = run<LoginModel>([&](auto ok, auto fail) {
            api->authentication(email, password, deviceId(), QStringLiteral("{\"os\":\"linux\"}"), ok, fail);
        });
        if (!out.value) {
            ADD_FAILURE() << "sign-in failed: " << (out.error ? out.error->describe().toStdString() : "");
            return {};
        }
        // Later requests take their token from this store. The save is counted, so a test that
        // checks saves has to include the sign-in.
        tokens->saveNewToken(out.value->token);
        return *out.value;
    }

    // Members are destroyed from last to first, so api and baseApi let go of their objects before
    // device, which the callback given to baseApi reads.
    QString serviceUrl;
    QString device;
    ServiceSettings settings;
    // The service's TLS settings: the system's authorities and the test CA.
    QSslConfiguration tls;
    std::shared_ptr<MemoryTokenDao> tokens;
    std::shared_ptr<CapturingLogger> logger;
    std::shared_ptr<GlobalStatus> status;
    std::shared_ptr<NetworkHandler> network;
    std::shared_ptr<BaseApi> baseApi;
    std::shared_ptr<UserAPIImpl> api;
    std::shared_ptr<NetworkHandler> control;
};

// The demo account signs in with a password alone, while the secure one also needs kSecureCode.
// inline lets several sources include this header and share one definition.
inline const char* kDemoEmail = "demo@quorvix.test";
inline const char* kDemoPassword = "Demo-Passw0rd";
inline const char* kSecureEmail = "secure@quorvix.test";
inline const char* kSecurePassword = "Secure-Passw0rd";
inline const char* kSecureCode = "424242";
