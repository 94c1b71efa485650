#include "app.h"

#include "app_bloc.h"
#include "di/injector.h"
#include "res/strings/custom_localizations_delegate.h"
#include "sip/desktop/desktop_incoming_call_window.h"
#include "ui/common/incoming_call_card_layer.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/splash/splash_page.h"
#include "utils/logger.h"

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>

QuorvixApp::QuorvixApp(QWidget* parent) : QWidget(parent)
{
    bloc_ = Injector::instance()->getNewBloc<AppBloC>();
    setWindowTitle(CustomLocalizationsDelegate::stringsBase->appName());

    if (const auto scale = boundTextScale(platformTextScale())) {
        QFont f = QApplication::font();
        f.setPointSizeF(10.0 * *scale);
        setFont(f);
    }

    navigator_ = new AppNavigator();
    cardLayer_ = new IncomingCallCardLayer(navigator_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cardLayer_);

    cardSubscription_ = DesktopIncomingCallWindow::instance().cardStream().listen(
        [this](const std::optional<IncomingCallCardData>& card) { cardLayer_->setCard(card); });

    navigator_->push(new SplashPage());
}

QuorvixApp::~QuorvixApp()
{
    cardSubscription_.cancel();
    if (bloc_) bloc_->dispose();
}

std::optional<double> QuorvixApp::boundTextScale(std::optional<double> platformScale)
{
    if (!platformScale) return std::nullopt;
    return std::clamp(*platformScale, 1.0, 1.3);
}

std::optional<double> QuorvixApp::platformTextScale()
{
    const double points = QApplication::font().pointSizeF();
    if (points <= 0) return std::nullopt;
    return points / 10.0;
}
