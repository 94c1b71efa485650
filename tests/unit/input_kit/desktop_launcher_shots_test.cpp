#include "ui/common/desktop_launcher.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/toolkit_localizations.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/quorvix_colors_x.h"
#include "support/shown_texts.h"
#include "support/wait.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/desktop_dialog_view.h"
#include "ui/media_manager/media_share_sheet.h"

#include <QDir>
#include <QFile>
#include <QImage>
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
            const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
            const QuorvixColors& colors = QuorvixColorsX::colors(page);
            // The picture of the window, with `shown` (a part of it) whole
            // inside it; the colour the picture has at `spot` of `shown`.
            const auto shoot = [&](const QString& name, QWidget* shown, QPoint spot) {
                const QImage picture = nav.grab().toImage();
                const QRect area(shown->mapTo(&nav, QPoint(0, 0)), shown->size());
                EXPECT_TRUE(nav.rect().contains(area)) << name.toStdString();
                if (!dir.isEmpty()) picture.save(QDir(dir).filePath(name + QStringLiteral("-") + suffix + ".png"));
                return picture.pixelColor((area.topLeft() + spot) * picture.devicePixelRatio());
            };

            // The snackbar along the bottom of the window, in the language.
            EXPECT_FALSE(DesktopLauncher::openLink(page, QUrl(QStringLiteral("https://example.com/help"))));
            SnackBarView* bar = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (bar = SnackBarView::shownIn(&nav)) != nullptr; }));
            EXPECT_EQ(bar->message().toStdString(), s.noProgramForLink().toStdString());
            EXPECT_EQ(bar->mapTo(&nav, QPoint(0, bar->height())).y(), nav.height()) << "at the bottom";
            EXPECT_EQ(bar->width(), nav.width());
            EXPECT_EQ(shoot(QStringLiteral("launcher-link"), bar, QPoint(bar->width() - 4, 2)), colors.primary);
            bar->dismiss();

            // The sheet with the file's name, why it did not open and where
            // it is, and its three choices, in the language, once it opened.
            EXPECT_FALSE(DesktopLauncher::openFile(page, invoice));
            auto* sheet = nav.findChild<MediaShareSheet*>();
            ASSERT_NE(sheet, nullptr);
            auto* dialog = nav.findChild<DesktopDialogView*>();
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(waitUntil([&] { return dialog->progress() >= 1.0 && sheet->isVisible(); }));
            EXPECT_EQ(sheet->note().toStdString(),
                      (s.noProgramForFile() + QLatin1Char('\n') + QDir::toNativeSeparators(files.path())).toStdString());
            const QStringList texts = shownTexts(sheet);
            for (const QString& text : {QStringLiteral("invoice_2024_0117.pdf"), sheet->note(), s.saveCopyAction(),
                                        s.showInFolderAction(), s.cancel()})
                EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " in " << texts.join(" | ").toStdString();
            EXPECT_EQ(shoot(QStringLiteral("launcher-file"), dialog->card(), QPoint(4, dialog->card()->height() / 2)),
                      colors.popupBackground);
            // Nothing shows the folder either: the sheet says so, with its path.
            sheet->pressShowInFolder();
            EXPECT_EQ(sheet->shownFolder().toStdString(), QDir::toNativeSeparators(files.path()).toStdString());
            EXPECT_EQ(sheet->note().toStdString(), s.folderNotShown().toStdString());
            shoot(QStringLiteral("launcher-folder"), dialog->card(), QPoint(4, 4));
        }
    }
    DesktopLauncher::setOpener({});
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
    CustomLocalizationsDelegate().load(AppLocale::english());
    ToolkitLocalizations::load(AppLocale::english());
}

}  // namespace
