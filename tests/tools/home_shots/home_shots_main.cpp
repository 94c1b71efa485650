// Saves screenshots of the home shell into DIR in both themes and exits:
//   quorvix_home_shots --shots DIR [--lang en|es]
// The page runs over the unit tests' fake services: a user with every role,
// unread conversations and a balance due, the softphone column closed (wide
// window) and open (narrow window, compact navigation), the small windows
// (600 x 450: the bottom bar; 800 x 600) with the softphone closed and open,
// and the sign-in page.
#include "home_registry.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "support/wait.h"
#include "ui/base/notices/app_toast.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/login/login_page.h"
#include "domain/exceptions/socket_exception.h"

#include <QApplication>
#include <QCommandLineParser>
#include "support/save_shot.h"

#include <QDir>

#include <cstdio>

namespace {

bool save(QWidget* widget, const QString& path)
{
    return saveShot(widget, path);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("shots"), QStringLiteral("save screenshots into DIR and exit"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("lang"), QStringLiteral("en or es"), QStringLiteral("code"), QStringLiteral("en")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("shots"))) {
        std::fprintf(stderr, "usage: quorvix_home_shots --shots DIR [--lang en|es]\n");
        return 2;
    }
    const AppLocale locale = CustomLocalizationsDelegate::resolve(
        AppLocale::fromTag(parser.value(QStringLiteral("lang"))), CustomLocalizationsDelegate::supportedLocales());
    CustomLocalizationsDelegate().load(locale);
    QLocale::setDefault(locale.toQLocale());
    const QDir dir(parser.value(QStringLiteral("shots")));
    QDir().mkpath(dir.path());

    bool ok = true;
    for (const bool dark : {false, true}) {
        AnimatedAppTheme::instance().setMode(dark ? ThemeMode::dark : ThemeMode::light, false);
        const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        HomeRegistry registry;
        registry.roles(true, true, false, true);
        User user;
        user.name = QStringLiteral("Ann");
        user.lastName = QStringLiteral("Lee");
        user.email = QStringLiteral("ann@acme.test");
        registry.services.users->user = Result<User>::success(user);
        registry.services.messages->unread = 120;
        registry.services.billing->balance = 12.5;

        auto* navigator = new AppNavigator();
        navigator->resize(1280, 800);
        auto* page = new HomePage();
        navigator->push(page);
        navigator->show();
        spinFor(500);
        ok &= save(navigator, dir.filePath(QStringLiteral("home") + suffix));

        DesktopSoftphone::instance().inCall().add(true);
        spinFor(200);
        ok &= save(navigator, dir.filePath(QStringLiteral("home-in-call") + suffix));

        navigator->resize(1100, 800);
        DesktopSoftphone::instance().open().add(true);
        spinFor(400);
        ok &= save(navigator, dir.filePath(QStringLiteral("home-compact-softphone") + suffix));

        page->onPageSelected(2);  // fax: locked for this user
        spinFor(300);
        ok &= save(navigator, dir.filePath(QStringLiteral("home-no-access") + suffix));
        AppToast::dismiss();

        // The service cannot be reached: the banner over the settings page.
        page->onPageSelected(3);
        registry.services.quality->publish(NetworkQuality::critical, false);
        spinFor(400);
        ok &= save(navigator, dir.filePath(QStringLiteral("home-service-unreachable") + suffix));
        // The business contacts could not load.
        page->onPageSelected(4);
        spinFor(200);
        if (!registry.contacts->lists.empty()) {
            registry.contacts->lists.front().answer(Result<QList<QuorvixContact>>::error(
                AppError::of(SocketException(QStringLiteral("Connection refused")))));
            registry.contacts->lists.clear();
        }
        spinFor(400);
        ok &= save(navigator, dir.filePath(QStringLiteral("contacts-cannot-load") + suffix));
        registry.services.quality->publish(NetworkQuality::good, true);
        spinFor(200);

        page->onPageSelected(0);
        AppToast::dismiss();
        DesktopSoftphone::instance().inCall().add(false);
        for (const QSize size : {QSize(600, 450), QSize(700, 450), QSize(800, 600)}) {
            const QString name = QStringLiteral("home-%1x%2").arg(size.width()).arg(size.height());
            navigator->resize(size);
            DesktopSoftphone::instance().open().add(false);
            spinFor(400);
            ok &= save(navigator, dir.filePath(name + suffix));
            DesktopSoftphone::instance().open().add(true);
            spinFor(400);
            ok &= save(navigator, dir.filePath(name + QStringLiteral("-softphone") + suffix));
        }
        DesktopSoftphone::instance().open().add(false);

        for (const QSize size : {QSize(1280, 800), QSize(960, 680)}) {
            navigator->resize(size);
            navigator->push(new LoginPage());
            spinFor(600);
            ok &= save(navigator, dir.filePath(QStringLiteral("signin-%1x%2").arg(size.width()).arg(size.height()) + suffix));
            navigator->pop();
            spinFor(200);
        }
        // After the service ended the session.
        navigator->resize(1280, 800);
        auto* signIn = new LoginPage();
        signIn->showSessionEnded(QStringLiteral("ann@acme.test"));
        navigator->push(signIn);
        spinFor(600);
        ok &= save(navigator, dir.filePath(QStringLiteral("signin-session-ended") + suffix));
        navigator->pop();
        spinFor(200);

        delete navigator;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return ok ? 0 : 1;
}
