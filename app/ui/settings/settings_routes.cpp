#include "ui/settings/settings_routes.h"

#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/call_report/call_report_page.h"
#include "ui/settings/security/security_config_page.h"
#include "ui/settings/settings_page.h"

#include <QPointer>

SettingsRoutes& SettingsRoutes::current()
{
    static SettingsRoutes routes = [] {
        SettingsRoutes built;
        built.callReports = &openCallReportPage;
        built.security = &openSecurityConfigPage;
        return built;
    }();
    return routes;
}

void SettingsRoutes::push(QWidget* from, QWidget* page)
{
    QPointer<QWidget> guard(from);
    NavigationUtils::push(from, page, [guard](const QVariant& result) {
        if (auto* settings = qobject_cast<SettingsPage*>(guard.data())) settings->subPageClosed(result);
    });
}
