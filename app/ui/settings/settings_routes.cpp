#include "ui/settings/settings_routes.h"

#include "ui/billing/billing_routes.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/audio_devices/audio_devices_routes.h"
#include "ui/settings/call_forwarding/call_forwarding_routes.h"
#include "ui/settings/call_report/call_report_page.h"
#include "ui/settings/calling_mode/calling_mode_routes.h"
#include "ui/settings/security/security_config_page.h"
#include "ui/settings/settings_page.h"

#include <QPointer>

namespace {

// Tells the settings page `from` (if it is still there) that its sub-page
// closed with `result`.
std::function<void(const QVariant&)> reportTo(QWidget* from)
{
    QPointer<QWidget> guard(from);
    return [guard](const QVariant& result) {
        if (auto* settings = qobject_cast<SettingsPage*>(guard.data())) settings->subPageClosed(result);
    };
}

SettingsRoutes builtRoutes()
{
    SettingsRoutes routes;
    routes.callingMode = [](QWidget* from) {
        const auto report = reportTo(from);
        openCallingModePage(from, [report] { report(QVariant()); });
    };
    routes.callForwarding = [](QWidget* from) {
        const auto report = reportTo(from);
        auto* settings = qobject_cast<SettingsPage*>(from);
        const std::optional<QList<Destination>> known = settings ? settings->voiceDestinations() : std::nullopt;
        const auto done = [report](bool saved) { report(saved); };
        // Without the settings page's numbers (their load failed) the page
        // reads them itself; its saves refresh the settings page all the same.
        if (!known) openCallForwardingPage(from, done);
        else openCallForwardingPage(from, std::make_shared<QList<Destination>>(*known), done);
    };
    routes.audioDevices = &openAudioDevicesPage;
    routes.billing = [](QWidget* from) {
        const auto report = reportTo(from);
        openBillingPage(from, [report] { report(QVariant()); });
    };
    routes.callReports = &openCallReportPage;
    routes.security = &openSecurityConfigPage;
    return routes;
}

} // namespace

SettingsRoutes& SettingsRoutes::current()
{
    static SettingsRoutes routes = builtRoutes();
    return routes;
}
