#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/common/navigation/page_picture.h"
#include "ui/splash/splash_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

// The first page: the logo on the page background while the controller
// decides whether the stored sign-in can be resumed; then it replaces itself
// with the home shell or the sign-in page. Its first insertion releases the
// deferred first frame.
class SplashPage : public QWidget, public StateWithBloC<SplashBloC>, public PagePicture {
    Q_OBJECT
public:
    static constexpr int kLogoWidth = 200;

    explicit SplashPage(QWidget* parent = nullptr);
    ~SplashPage() override;

    // The logo for the current theme.
    static QString logoPath();

    // The page background with the logo in the middle.
    Paint picture() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void decided(const InitialData& data);

    Subscription errors_;
    Subscription initialData_;
    bool navigated_ = false;
};
