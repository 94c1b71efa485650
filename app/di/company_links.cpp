#include "di/company_links.h"

#include "build_settings.h"

namespace {

QUrl pageOf(const char* host, const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromUtf8(host));
    url.setPath(path);
    return url;
}

} // namespace

CompanyLinks CompanyLinks::fromBuild()
{
    CompanyLinks links;
    links.helpCenter = pageOf(QUORVIX_HELP_CENTER_HOST, QStringLiteral("/help-center"));
    links.terms = pageOf(QUORVIX_WEB_HOST, QStringLiteral("/terms"));
    links.privacy = pageOf(QUORVIX_WEB_HOST, QStringLiteral("/privacy"));
    links.supportEmail = QStringLiteral(QUORVIX_SUPPORT_EMAIL);
    links.supportPhone = QStringLiteral(QUORVIX_SUPPORT_PHONE);
    links.supportPhoneDisplay = QStringLiteral(QUORVIX_SUPPORT_PHONE_DISPLAY);
    return links;
}
