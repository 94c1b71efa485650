#include "ui/common/desktop_launcher.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/toolkit_localizations.h"
#include "res/theme/animated_app_theme.h"
#include "support/save_shot.h"
#include "support/wait.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/media_manager/media_share_sheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What the launcher shows when nothing could open a link (a snackbar), a
// saved file (the sheet with its folder) or that folder (the sheet again,
// with the path to copy), in both themes and languages. With
// QUORVIX_SHOTS_DIR set the pictures are saved there to be looked at.
TEST(DesktopLauncherPictures, NothingOpenedDrawsInBothThemesAndLanguages)
{
    const QString dir = qEnvironmentVariable("QUORVIX_SHOTS_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString invoice = files.filePath(QStringLiteral("invoice_2024_0117.pdf"));
    {
        QFile file(invoice);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n%%EOF\n");
    }
    DesktopLauncher::setOpener([](const QUrl&) { return false; });
    for (const bool dark : {false, true}) {
        for (const bool spanish : {false, true}) {
            const QString suffix = QStringLiteral("%1-%2").arg(dark ? "dark" : "light", spanish ? "es" : "en");
            const AppLocale locale = spanish ? AppLocale::spanish() : AppLocale::english();
            AnimatedAppTheme::instance().setMode(dark ? ThemeMode::dark : ThemeMode::light, false);
            CustomLocalizationsDelegate().load(locale);
            ToolkitLocalizations::load(locale);
            AppNavigator nav;
            nav.resize(900, 640);
            nav.push(new QWidget());
            nav.show();
            QWidget* page = nav.top();
            const auto shoot = [&](const QString& name) {
                spinFor(400);
                const QImage picture = nav.grab().toImage();
                EXPECT_GT(shotColourCount(picture), 3) << name.toStdString();
                if (!dir.isEmpty()) picture.save(QDir(dir).filePath(name + QStringLiteral("-") + suffix + ".png"));
            };
            EXPECT_FALSE(DesktopLauncher::openLink(page, QUrl(QStringLiteral("https://example.com/help"))));
            shoot(QStringLiteral("launcher-link"));
            if (SnackBarView* shown = SnackBarView::shownIn(&nav)) shown->dismiss();
            EXPECT_FALSE(DesktopLauncher::openFile(page, invoice));
            auto* sheet = nav.findChild<MediaShareSheet*>();
            ASSERT_NE(sheet, nullptr);
            shoot(QStringLiteral("launcher-file"));
            // Nothing shows the folder either: the sheet says so, with its path.
            sheet->pressShowInFolder();
            ASSERT_FALSE(sheet->shownFolder().isEmpty());
            shoot(QStringLiteral("launcher-folder"));
        }
    }
    DesktopLauncher::setOpener({});
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
    CustomLocalizationsDelegate().load(AppLocale::english());
    ToolkitLocalizations::load(AppLocale::english());
}

}  // namespace
