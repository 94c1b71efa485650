#pragma once

#include "res/strings/app_locale.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/rx/subscription.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppBloC;
class AppNavigator;
class IncomingCallCardLayer;

// The root view: the page stack (first page: the splash page), the bounded
// text scale and the incoming-call card layer. It follows the theme mode and
// the language: a change restyles (animated) and re-texts every open view in
// place, so pages, sheets and typed input stay as they are.
class QuorvixApp : public QWidget {
    Q_OBJECT
public:
    explicit QuorvixApp(QWidget* parent = nullptr);
    ~QuorvixApp() override;

    AppNavigator* navigator() const { return navigator_; }
    IncomingCallCardLayer* cardLayer() const { return cardLayer_; }

    // The desktop's text scale bounded to [1.0, 1.3]; none: no scaling.
    static std::optional<double> boundTextScale(std::optional<double> platformScale);
    // The desktop's text scale: its font size against the 10 pt default.
    static std::optional<double> platformTextScale();

    // Re-texts every open view at once: each widget receives a
    // QEvent::LanguageChange and reads its texts again from the strings table.
    static void retextAllViews();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyLocale(const AppLocale& requested);

    CustomLocalizationsDelegate strings_;
    bool localeApplied_ = false;
    bool themeApplied_ = false;
    Subscription themeSubscription_;
    Subscription localeSubscription_;
    std::shared_ptr<AppBloC> bloc_;
    AppNavigator* navigator_ = nullptr;
    IncomingCallCardLayer* cardLayer_ = nullptr;
    Subscription cardSubscription_;
};
