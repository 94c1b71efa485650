/*
 * Declares a page whose widgets are created once, in the constructor, and afterwards only updated.
 * The bloc holds the calling state; the page keeps pointers to its widgets, the subscriptions that
 * feed them and the lock flag. Public getters hand out some of those widgets, while the private
 * methods copy bloc values into them or open the next page.
 */
#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/settings/calling_mode/calling_mode_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class DesktopGlyphView;
class SettingsSwitch;
class SettingsTapRow;
class TXText;

// How the user places calls: the VoIP and cellular switches with their
// detail pages, the default business number and the own mobile number.
// Every change is stored at once; the page returns no result.
class CallingModePage : public QWidget, public StateWithBloC<CallingModeBloC> {
    Q_OBJECT
public:
    // The bloc belongs to a base class, so it is ready when the constructor body starts to use it.
    explicit CallingModePage(QWidget* parent = nullptr);
    ~CallingModePage() override;

    // The getters return widgets owned by the page through Qt's parent chain: callers must not
    // delete them or keep them longer than the page.
    SettingsSwitch* voipSwitch() const { return voipSwitch_; }
    SettingsSwitch* cellularSwitch() const { return cellularSwitch_; }
    TXText* extensionText() const { return extension_; }
    SettingsTapRow* voipDetailsLink() const { return voipDetails_; }
    SettingsTapRow* cellularDetailsLink() const { return cellularDetails_; }
    SettingsTapRow* businessRow() const { return businessRow_; }
    SettingsTapRow* mobileRow() const { return mobileRow_; }
    TXText* businessNumberText() const { return businessNumber_; }
    TXText* mobileNumberText() const { return mobileNumber_; }
    TXText* mobileNoteText() const { return mobileNote_; }
    // The trailing glyph of the two number rows shows a lock.
    bool rowsLocked() const { return locked_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();
    void refreshAccess();
    void showBusinessNumber();
    void showMobileNumber();
    void openBusinessNumber();
    void openMobileNumber();

    TXText* title_ = nullptr;
    TXText* voipHeading_ = nullptr;
    TXText* voipLabel_ = nullptr;
    TXText* extension_ = nullptr;
    SettingsTapRow* voipDetails_ = nullptr;
    TXText* voipDetailsText_ = nullptr;
    SettingsSwitch* voipSwitch_ = nullptr;
    TXText* cellularHeading_ = nullptr;
    TXText* cellularLabel_ = nullptr;
    SettingsTapRow* cellularDetails_ = nullptr;
    TXText* cellularDetailsText_ = nullptr;
    SettingsSwitch* cellularSwitch_ = nullptr;
    // Wraps the business row and its hairline so that both are shown or hidden together.
    QWidget* businessBlock_ = nullptr;
    SettingsTapRow* businessRow_ = nullptr;
    TXText* businessLabel_ = nullptr;
    TXText* businessNumber_ = nullptr;
    DesktopGlyphView* businessTrailing_ = nullptr;
    SettingsTapRow* mobileRow_ = nullptr;
    TXText* mobileLabel_ = nullptr;
    TXText* mobileNumber_ = nullptr;
    TXText* mobileNote_ = nullptr;
    QWidget* mobileMissing_ = nullptr;
    TXText* mobileMissingText_ = nullptr;
    DesktopGlyphView* mobileTrailing_ = nullptr;
    // Starts as true, so the rows count as locked until refreshAccess() has read the role.
    bool locked_ = true;

    // Members are destroyed before the QWidget base deletes its children, so these handles go
    // while the widgets their listeners write to still exist.
    Subscription voipSub_;
    Subscription cellularSub_;
    Subscription extensionSub_;
    Subscription businessSub_;
    Subscription mobileSub_;
    Subscription errorSub_;
};
