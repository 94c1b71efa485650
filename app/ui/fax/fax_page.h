#pragma once

#include "domain/models/fax_model.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/fax/fax_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class CallTabsBar;
class DesktopPrimaryAction;
class DesktopToolbar;
class FaxConfigTabBody;
class FaxListTab;
class QStackedWidget;
class TabController;

// The fax page of the home shell: the Received, Sent and Fax config tabs,
// the Send fax action (New fax), resending a sent fax and opening a fax's
// document. Lists, search texts and tabs stay while the page lives.
class FaxPage : public QWidget, public StateWithBloC<FaxBloC> {
    Q_OBJECT
public:
    static constexpr int kReceivedTab = 0;
    static constexpr int kSentTab = 1;
    static constexpr int kConfigTab = 2;

    explicit FaxPage(QWidget* parent = nullptr);
    ~FaxPage() override;

    FaxBloC& controller() const { return *bloc; }
    TabController* tabController() const { return tabs_; }
    CallTabsBar* tabsBar() const { return tabsBar_; }
    FaxListTab* receivedTab() const { return received_; }
    FaxListTab* sentTab() const { return sent_; }
    FaxConfigTabBody* configTab() const { return config_; }
    DesktopPrimaryAction* sendAction() const { return sendAction_; }

    // The page's operations (also run by the rows and the toolbar).
    void openNewFax();
    void openResend(const FaxModel& fax);
    void download(const FaxModel& fax, bool fromReceived);
    // What the page does with New fax's result.
    void newFaxClosed(const QVariant& result);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopToolbar* toolbar_ = nullptr;
    DesktopPrimaryAction* sendAction_ = nullptr;
    TabController* tabs_ = nullptr;
    CallTabsBar* tabsBar_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    FaxListTab* received_ = nullptr;
    FaxListTab* sent_ = nullptr;
    FaxConfigTabBody* config_ = nullptr;
    Subscription downloadSub_;
    Subscription errorSub_;
};
