#include "service_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// The local service's server-sent-events hub, which later real-time tests
// rely on: a subscriber with the sign-in's subscriber token receives what a
// test publishes to its topic, and nobody else subscribes.
using RealtimeHubTest = ServiceFixture;

QNetworkReply* subscribe(QNetworkAccessManager& nam, const QSslConfiguration& tls, const QString& hub,
                         const QString& topic, const QString& token)
{
    ApiRoute route("");
    route.query(QStringLiteral("topic"), topic);
    QNetworkRequest request(QUrl(hub + route.queryText(), QUrl::StrictMode));
    request.setSslConfiguration(tls);
    request.setRawHeader("Accept", "text/event-stream");
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return nam.get(request);
}

TEST_F(RealtimeHubTest, SubscriberReceivesPublishedEvents)
{
    const LoginModel login = signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    ASSERT_TRUE(login.realTimeConfiguration);
    const QString topic = QStringLiteral("https://quorvix.test/tests/") + marker();

    QNetworkAccessManager nam;
    QNetworkReply* reply = subscribe(nam, tls, login.realTimeConfiguration->mercureHub, topic,
                                     login.realTimeConfiguration->token);
    QByteArray stream;
    QObject::connect(reply, &QIODevice::readyRead, reply, [&] { stream += reply->readAll(); });
    ASSERT_TRUE(waitUntil([&] {
        const QJsonObject subs = controlCall("GET", ApiRoute("/_test/subscribers")).toObject();
        return subs[QStringLiteral("topics")].toArray().contains(topic);
    }));

    const QJsonObject published = controlCall("POST", ApiRoute("/_test/publish"),
                                              {{QStringLiteral("topic"), topic},
                                               {QStringLiteral("type"), QStringLiteral("message")},
                                               {QStringLiteral("data"), QStringLiteral("{\"thread\":7}")}})
                                      .toObject();
    EXPECT_EQ(published[QStringLiteral("delivered")].toInt(), 1);
    ASSERT_TRUE(waitUntil([&] { return stream.contains("data: {\"thread\":7}\n\n"); })) << stream.toStdString();
    EXPECT_TRUE(stream.contains("event: message\n"));
    EXPECT_TRUE(stream.contains("id: " + published[QStringLiteral("id")].toString().toUtf8() + "\n"));
    reply->abort();
    reply->deleteLater();
}

TEST_F(RealtimeHubTest, SubscriptionWithoutTokenIsRefused)
{
    QNetworkAccessManager nam;
    QNetworkReply* reply = subscribe(nam, tls, serviceUrl + QStringLiteral("/.well-known/mercure"),
                                     QStringLiteral("https://quorvix.test/x"), QString());
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    reply->deleteLater();
}

} // namespace
