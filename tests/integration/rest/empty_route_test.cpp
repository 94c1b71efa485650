#include "service_fixture.h"

namespace {

using EmptyRouteTest = ServiceFixture;

// An empty path value would send the request to the parent resource
// ("DELETE /api/devtoken/", "/api/domains/change/"): it fails before anything
// is sent.
TEST_F(EmptyRouteTest, AnEmptyPathValueFailsWithoutARequest)
{
    signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    const QString m = marker();
    for (const char* method : {"DELETE", "GET"}) {
        auto out = run<HttpResponse>([&](auto ok, auto fail) {
            const ApiRoute route = ApiRoute(QStringLiteral("/_test/echo/{m}/{token}"), {m, QString()});
            if (qstrcmp(method, "DELETE") == 0) network->httpDelete(route, ok, fail, RequestOptions{serviceUrl});
            else network->get(route, ok, fail, RequestOptions{serviceUrl});
        });
        ASSERT_TRUE(out.error) << method;
        EXPECT_TRUE(out.error->describe().contains(QLatin1String("empty value"))) << out.error->describe().toStdString();
    }
    EXPECT_EQ(requestsWith(m).size(), 0);
    // The domain change with an empty id reaches nothing either.
    auto change = run<LoginModel>([&](auto ok, auto fail) { api->changeDomain(QString(), ok, fail); });
    ASSERT_TRUE(change.error);
    EXPECT_TRUE(change.error->describe().contains(QLatin1String("empty value"))) << change.error->describe().toStdString();
}

}  // namespace
