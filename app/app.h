#pragma once

#include "utils/rx/subscription.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppBloC;
class AppNavigator;
class IncomingCallCardLayer;

// The root view: the page stack (first page: the splash page), the bounded
// text scale and the incoming-call card layer.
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

private:
    std::shared_ptr<AppBloC> bloc_;
    AppNavigator* navigator_ = nullptr;
    IncomingCallCardLayer* cardLayer_ = nullptr;
    Subscription cardSubscription_;
};
