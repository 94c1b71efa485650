#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/settings/security/security_config_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class LoadingFullPageWidget;
class SecurityPasswordSheet;
class TXButton;
class TXText;

// "Security Config": whether the account signs in with a second factor and
// whether this computer is trusted for it, with the button that makes it
// trusted after the account password is confirmed. Opened as a sheet.
class SecurityConfigPage : public QWidget, public StateWithBloC<SecurityConfigBloC> {
    Q_OBJECT
public:
    explicit SecurityConfigPage(QWidget* parent = nullptr);
    ~SecurityConfigPage() override;

    // Opens the password sheet that confirms trusting this computer.
    SecurityPasswordSheet* askTrustDevice();

    // What the page shows, for tests and screenshots.
    QWidget* twoFactorSection() const { return section_; }
    bool twoFactorMarkedOn() const { return markedOn_; }
    QString statusText() const;
    // The trusted text, shown or not.
    TXText* trustedText() const { return trusted_; }
    TXButton* trustButton() const { return trustButton_; }
    QWidget* closeButton() const { return close_; }
    QWidget* loadingLayer() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();
    void showModel(const TwoFactorUIModel& model);

    TXText* title_ = nullptr;
    QWidget* close_ = nullptr;
    QWidget* section_ = nullptr;
    QWidget* mark_ = nullptr;
    TXText* heading_ = nullptr;
    TXText* status_ = nullptr;
    TXText* trusted_ = nullptr;
    TXButton* trustButton_ = nullptr;
    LoadingFullPageWidget* loading_ = nullptr;
    bool markedOn_ = false;
    Subscription model_;
    Subscription errors_;
};

// Opens the security page over the page of `from`, as a sheet.
void openSecurityConfigPage(QWidget* from);
