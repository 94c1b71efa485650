/*
 * Assembles the root widget and keeps it following three streams: theme mode, locale and
 * incoming-call card. A locale passes through applyLocale, which loads the string tables and then
 * has the views made so far read them again; the window's own title follows through changeEvent.
 * The stream callbacks hold `this`, so the destructor cancels them before it disposes the
 * controller.
 */
#include "app.h"

#include "app_bloc.h"
#include "di/injector.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/language_controller.h"
#include "res/strings/toolkit_localizations.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/theme_controller.h"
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

    // The stored theme and language apply before the first page is built.
    themeSubscription_ = ThemeController::instance().mode().listen([this](const ThemeMode& mode) {
        // themeApplied_ is false for the first mode delivered and true afterwards, which lets
        // setMode tell the starting mode from a change.
        AnimatedAppTheme::instance().setMode(mode, themeApplied_);
        themeApplied_ = true;
    });
    localeSubscription_ =
        LanguageController::instance().locale().listen([this](const AppLocale& locale) { applyLocale(locale); });
    setWindowTitle(CustomLocalizationsDelegate::stringsBase->appName());

    // A 12 pt desktop font gives 1.2 and stays 12 pt; 16 pt gives 1.6, is held to 1.3 and becomes
    // 13 pt; 8 pt is raised to 10 pt.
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

    // Subscribed only once cardLayer_ exists, because the callback uses it unchecked.
    cardSubscription_ = DesktopIncomingCallWindow::instance().cardStream().listen(
        [this](const std::optional<IncomingCallCardData>& card) { cardLayer_->setCard(card); });

    navigator_->push(new SplashPage());
}

QuorvixApp::~QuorvixApp()
{
    themeSubscription_.cancel();
    localeSubscription_.cancel();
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
    // Qt answers -1 for a font sized in pixels, from which no scale can be derived.
    if (points <= 0) return std::nullopt;
    return points / 10.0;
}

void QuorvixApp::applyLocale(const AppLocale& requested)
{
    const AppLocale locale =
        CustomLocalizationsDelegate::resolve(requested, CustomLocalizationsDelegate::supportedLocales());
    // The tables load before the steps below, since the layout direction and the re-texted views
    // read from them.
    strings_.load(locale);
    ToolkitLocalizations::load(locale);
    QLocale::setDefault(locale.toQLocale());
    // A view takes the default locale when it is made; the views made before
    // take the new one now (unless given one of their own), so that the
    // dates they show read in the new language.
    QEvent localeChange(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &localeChange);
    QApplication::setLayoutDirection(CustomLocalizationsDelegate::stringsBase->textDirection());
    // The first locale only fills the tables; open views are re-texted from the second one on.
    if (localeApplied_) retextAllViews();
    localeApplied_ = true;
}

void QuorvixApp::retextAllViews()
{
    // Each widget hands the event on to its children.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &event);
    }
}

void QuorvixApp::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(CustomLocalizationsDelegate::stringsBase->appName());
    QWidget::changeEvent(event);
}
