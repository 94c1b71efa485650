// The development gallery of the desktop view kit.
//
//   quorvix_gallery [--theme light|dark] [--lang en|es] [--shots DIR]
//
// Without --shots it opens a window to look at and play with. With --shots
// it saves PNG screenshots of the gallery, a normal and a wide sheet, the
// bottom popup, the filter menu and the input kit (also after a switch to
// the other theme) into DIR and exits.
#include "gallery_page.h"
#include "input_kit_gallery_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "support/wait.h"
#include "res/theme/animated_app_theme.h"
#include "ui/base/desktop/desktop_filter_menu_button.h"
#include "ui/common/navigation/app_navigator.h"

#include <QApplication>
#include <QCommandLineParser>
#include "support/save_shot.h"
#include "support/shot_look.h"

#include <QDir>
#include <QMenu>

#include <cstdio>

namespace {

bool save(QWidget* widget, const QString& path)
{
    return saveShot(widget, path);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    ShotLook::addOptions(parser);
    parser.addOption({QStringLiteral("input-kit"), QStringLiteral("open on the input kit page")});
    parser.addOption({QStringLiteral("shots"), QStringLiteral("save screenshots into DIR and exit"),
                      QStringLiteral("dir")});
    parser.process(app);

    const ShotLook look = ShotLook::apply(parser);

    AppNavigator navigator;
    navigator.setWindowTitle(QStringLiteral("Quorvix view kit"));
    auto* page = new GalleryPage();
    navigator.push(page);
    navigator.resize(1180, 900);
    navigator.show();
    if (parser.isSet(QStringLiteral("input-kit")) && !parser.isSet(QStringLiteral("shots"))) {
        auto* inputKit = new InputKitGalleryPage();
        navigator.push(inputKit);
        inputKit->validateForm();
    }

    if (!parser.isSet(QStringLiteral("shots"))) return app.exec();

    const QDir dir(parser.value(QStringLiteral("shots")));
    QDir().mkpath(dir.path());
    const QString suffix = QStringLiteral("-%1.png").arg(look.theme == QStringLiteral("dark") ? QStringLiteral("dark")
                                                                                         : QStringLiteral("light"));
    bool ok = true;
    spinFor(400);
    ok &= save(&navigator, dir.filePath(QStringLiteral("gallery") + suffix));

    page->filterButton()->openMenu();
    spinFor(300);
    if (QMenu* menu = page->filterButton()->menu()) {
        ok &= save(menu, dir.filePath(QStringLiteral("filter-menu") + suffix));
        menu->close();
    }

    page->openSheet(false);
    spinFor(500);
    ok &= save(&navigator, dir.filePath(QStringLiteral("sheet") + suffix));
    navigator.pop();
    spinFor(300);

    page->openSheet(true);
    spinFor(300);
    page->openSheet(false);
    spinFor(500);
    ok &= save(&navigator, dir.filePath(QStringLiteral("stacked-sheets") + suffix));
    navigator.pop();
    navigator.pop();
    spinFor(300);

    page->openBottomPopup();
    spinFor(600);
    ok &= save(&navigator, dir.filePath(QStringLiteral("bottom-popup") + suffix));
    navigator.pop();
    spinFor(300);

    auto* inputKit = new InputKitGalleryPage();
    navigator.push(inputKit);
    spinFor(400);
    ok &= save(&navigator, dir.filePath(QStringLiteral("input-kit") + suffix));
    inputKit->validateForm();
    inputKit->showSampleToast(0);
    inputKit->showSampleSnackBar();
    spinFor(400);
    ok &= save(&navigator, dir.filePath(QStringLiteral("input-kit-notices") + suffix));

    // Views built in one theme follow a change to the other.
    const bool dark = look.theme == QStringLiteral("dark");
    AnimatedAppTheme::instance().setMode(dark ? ThemeMode::light : ThemeMode::dark, false);
    spinFor(300);
    ok &= save(&navigator, dir.filePath(QStringLiteral("input-kit-switched-to-") +
                                        (dark ? QStringLiteral("light") : QStringLiteral("dark")) +
                                        QStringLiteral(".png")));
    return ok ? 0 : 1;
}
