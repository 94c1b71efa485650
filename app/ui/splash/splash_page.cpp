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
    if (navigated_) return;
    navigated_ = true;
    if (data.mode == NavigationPageMode::HOME) {
        auto permissions = Injector::instance()->getDependency<DevicePermissionManager>();
        if (permissions->requestPermission()) NavigationUtils::pushReplacement(this, new HomePage());
        return;
    }
    NavigationUtils::pushReplacement(this, new LoginPage());
}

void SplashPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
    QPixmap logo;
    const QString path = logoPath();
    if (!QPixmapCache::find(path, &logo)) {
        logo.load(path);
        QPixmapCache::insert(path, logo);
    }
    if (logo.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size(kLogoWidth, kLogoWidth * logo.height() / static_cast<qreal>(logo.width()));
    p.drawPixmap(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), logo,
                 QRectF(logo.rect()));
}
