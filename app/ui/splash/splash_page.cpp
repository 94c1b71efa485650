/*
 * Shows the logo while SplashBloC decides, then replaces itself with the next page. The
 * constructor only subscribes to errors and queues the start; the queued call releases the first
 * frame, starts the decision and listens for it, and decided() acts on the first value. The screen
 * and the page picture share paintPage(), so both look the same.
 */
#include "ui/splash/splash_page.h"

#include "access/device_permission_manager.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/home/home_page.h"
#include "ui/login/login_page.h"
#include "utils/first_frame.h"

#include <QPainter>
#include <QPixmapCache>
#include <QTimer>

SplashPage::SplashPage(QWidget* parent) : QWidget(parent), StateWithBloC<SplashBloC>("SplashPage")
{
    setObjectName(QStringLiteral("SplashPage"));
    errors_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    // Once the page is in the navigator: it may replace itself at once.
    QTimer::singleShot(0, this, [this] {
        FirstFrame::release();
        bloc->initConfigs();
        // Listening after initConfigs() loses nothing: a decision published during that call is
        // replayed to the new listener.
        initialData_ = bloc->initialDataStream().listen([this](const InitialData& data) { decided(data); });
    });
}

SplashPage::~SplashPage() = default;

QString SplashPage::logoPath()
{
    const bool dark = AnimatedAppTheme::instance().current().brightness == AppThemeData::Brightness::dark;
    return dark ? QStringLiteral(":/assets/images/quorvix_splash_dark.png")
                : QStringLiteral(":/assets/images/quorvix_splash.png");
}

void SplashPage::decided(const InitialData& data)
{
    // Set before any navigation, so a further value cannot replace the page twice.
    if (navigated_) return;
    navigated_ = true;
    if (data.mode == NavigationPageMode::HOME) {
        auto permissions = Injector::instance()->getDependency<DevicePermissionManager>();
        if (!permissions->requestPermission()) return;
        // The home shell sends its first requests (the calls page's among
        // them) while it is built. It is laid out and shown at the next turn
        // of the event loop, after those requests have gone out, so that
        // their answers can arrive while that work runs.
        auto* home = new HomePage(this);
        home->hide();
        // With `this` as its context, the timer drops the push if the splash is destroyed first.
        QTimer::singleShot(0, this, [this, home] { NavigationUtils::pushReplacement(this, home); });
        return;
    }
    NavigationUtils::pushReplacement(this, new LoginPage());
}

namespace {

QPixmap logo()
{
    QPixmap picture;
    const QString path = SplashPage::logoPath();
    // The path is the cache key, so the dark and the light logo have separate entries and a theme
    // change picks the right one.
    if (!QPixmapCache::find(path, &picture)) {
        picture.load(path);
        QPixmapCache::insert(path, picture);
    }
    return picture;
}

void paintPage(QPainter& p, const QRect& area, const QColor& background, const QPixmap& logo)
{
    p.fillRect(area, background);
    // Without a logo only the background is drawn; this also keeps a zero width out of the
    // division below.
    if (logo.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal width = SplashPage::kLogoWidth;
    // The height follows the picture's proportions: a 400 by 300 logo becomes 200 by 150 and, in
    // an 800 by 600 area at the origin, starts at (300, 225).
    const QSizeF size(width, width * logo.height() / static_cast<qreal>(logo.width()));
    const QPointF corner(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    p.drawPixmap(QRectF(corner, size), logo, QRectF(logo.rect()));
}

} // namespace

PagePicture::Paint SplashPage::picture() const
{
    const QColor background = QuorvixColorsX::colors(this).pageBackground;
    const QPixmap shown = logo();
    // Colour and logo are captured by value, so the returned function does not touch the page and
    // keeps the theme of the moment it was made.
    return [background, shown](QPainter& p, const QRect& area) { paintPage(p, area, background, shown); };
}

void SplashPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintPage(p, rect(), QuorvixColorsX::colors(this).pageBackground, logo());
}
