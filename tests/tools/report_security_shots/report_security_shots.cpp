// Screenshots of the call report and the security page over sample data.
//
//   quorvix_report_security_shots [--theme light|dark] [--lang en|es] --shots DIR
#include "support/current_strings.h"
#include "support/save_shot.h"
#include "support/shot_look.h"
#include "support/wait.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/call_report/call_report_page.h"
#include "ui/settings/security/security_config_page.h"
#include "ui/settings/security/security_password_sheet.h"
#include "unit/reports_security/report_security_fakes.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

QList<CallReportExtensionModel> shotRows()
{
    return {
        CallReportExtensionModel{QStringLiteral("1001"), QStringLiteral("Dana Demo"), 42, 17, 25},
        CallReportExtensionModel{QStringLiteral("1002"), QStringLiteral("Sam Secure"), 18, 11, 7},
        CallReportExtensionModel{QStringLiteral("1003"), std::nullopt, 3, 3, 0},
        CallReportExtensionModel{QStringLiteral("1099"), QStringLiteral("Front desk and reception"), 57, 2, 55},
        CallReportExtensionModel{QStringLiteral("1100"), QStringLiteral("Sales"), 9, 6, 3},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ShotLook look = ShotLook::fromCommandLine(app, QStringLiteral("report-security-shots"));
    const QDir dir(look.shotsDir);
    QDir().mkpath(dir.path());
    const QString suffix = look.suffix();
    bool ok = true;

    ReportSecurityRegistry registry;
    AppNavigator navigator;
    navigator.resize(1100, 760);
    auto* base = new QWidget();
    navigator.push(base);
    navigator.show();
    spinFor(200);
    const auto shot = [&](const char* name) {
        spinFor(500);
        ok &= saveShot(&navigator, dir.filePath(QString::fromLatin1(name) + suffix));
    };
    const auto closeTop = [&] {
        if (SnackBarView* view = SnackBarView::shownIn(&navigator)) view->dismiss();
        navigator.pop();
        spinFor(400);
    };

    // The call report.
    auto* report = new CallReportPage();
    NavigationUtils::push(base, report);
    shot("report-loading");
    registry.calls->answerTotals(Result<ReportTotalModel>::success(ReportTotalModel{129, 117, 12, 3, 95.5, 3650, 14.2, 245}));
    registry.calls->answerExtensions(Result<QList<CallReportExtensionModel>>::success(shotRows()));
    shot("report-loaded");
    if (auto* scroll = report->findChild<QScrollArea*>()) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        shot("report-loaded-table");
        scroll->verticalScrollBar()->setValue(0);
    }
    report->openRangeDialog();
    shot("report-range-dialog");
    closeTop();
    report->selectRange(5);
    registry.calls->answerTotals(Result<ReportTotalModel>::error(AppError(s().notNetworkConnect())));
    registry.calls->answerExtensions(
        Result<QList<CallReportExtensionModel>>::error(AppError(s().notNetworkConnect())));
    shot("report-error");
    closeTop();

    // The security page in each status, then the password sheet.
    const auto security = [&](bool twoFactor, bool trusted, const char* name) {
        registry.users->twoFactor = twoFactor;
        registry.users->trusted = trusted;
        auto* page = new SecurityConfigPage();
        NavigationUtils::push(base, page);
        shot(name);
        return page;
    };
    security(false, false, "security-off");
    closeTop();
    security(true, true, "security-trusted");
    closeTop();
    SecurityConfigPage* page = security(true, false, "security-untrusted");
    SecurityPasswordSheet* sheet = page->askTrustDevice();
    shot("security-password-sheet");
    if (sheet) {
        sheet->pressOk();
        shot("security-password-required");
        sheet->password()->setText(QStringLiteral("not-this-one"));
        sheet->pressOk();
        registry.users->answerPassword(false);
        shot("security-password-refused");
    }
    closeTop();

    return ok ? 0 : 1;
}
