#include "res/theme/animated_app_theme.h"

#include "res/theme/app_theme.h"
#include "res/theme/system_appearance.h"

#include <QApplication>
#include <QVariantAnimation>
#include <QWidget>

AnimatedAppTheme& AnimatedAppTheme::instance()
{
    static AnimatedAppTheme theme;
    return theme;
}

AnimatedAppTheme::AnimatedAppTheme() : current_(AppTheme::light()), target_(current_)
{
    connect(&SystemAppearance::instance(), &SystemAppearance::changed, this, [this] {
        if (mode_ == ThemeMode::system) setMode(ThemeMode::system, true);
    });
}

bool AnimatedAppTheme::isAnimating() const
{
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

AppThemeData AnimatedAppTheme::themeFor(ThemeMode mode) const
{
    bool dark = mode == ThemeMode::dark;
    if (mode == ThemeMode::system) dark = SystemAppearance::instance().prefersDark();
    return dark ? AppTheme::dark() : AppTheme::light();
}

void AnimatedAppTheme::setMode(ThemeMode mode, bool animate)
{
    if (!applied_) SystemAppearance::instance().rememberPlatformPalette(QGuiApplication::palette());
    mode_ = mode;
    const AppThemeData to = themeFor(mode);
    if (animation_) {
        animation_->stop();
        animation_->deleteLater();
    }
    target_ = to;
    if (!applied_ || !animate || current_.colors == to.colors) {
        applied_ = true;
        apply(to);
        return;
    }
    // The palette and the views painted from the colour table move through
    // every step; the style sheet (a re-polish of every widget) changes once,
    // at the end, when the colour table already holds the new theme: views
    // that restyle themselves while being re-polished read the new colours.
    const AppThemeData from = current_;
    // Owned by the application object, not by this process-wide theme: a
    // change still running when the program ends is then stopped while Qt's
    // animation timer still exists, instead of among the static destructors.
    QObject* owner = QCoreApplication::instance();
    auto* animation = new QVariantAnimation(owner ? owner : this);
    animation_ = animation;
    animation->setDuration(kAnimationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, from, to](const QVariant& value) {
        const double t = value.toDouble();
        applyColors(t >= 1.0 ? to : from.lerp(to, t));
    });
    connect(animation, &QVariantAnimation::finished, this, [this, to] { apply(to); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AnimatedAppTheme::apply(const AppThemeData& theme)
{
    // Colours first: the re-polish of the style sheet makes views restyle,
    // and they must find the new table.
    applyColors(theme);
    applyStyleSheet(theme);
}

void AnimatedAppTheme::applyStyleSheet(const AppThemeData& theme)
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setStyleSheet(theme.styleSheet());
}

void AnimatedAppTheme::applyColors(const AppThemeData& theme)
{
    current_ = theme;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setPalette(theme.palette());
        // Views painted from the colour table follow every step.
        for (QWidget* w : QApplication::topLevelWidgets()) w->update();
    }
    emit themeApplied();
}
