#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/home/home_bloc.h"
#include "utils/rx/subscription.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class DesktopSideNav;
class HomeBottomBar;
class OneShotTimer;
class QShortcut;
class QStackedWidget;
class ServiceBanner;

// The home shell: the main window's content after sign-in. It hosts the five
// top-level pages (calls, conversations, fax, settings, contacts), builds
// each the first time it is shown and keeps it while hidden, gates calls,
// conversations and fax by the user's roles, and places the softphone panel
// beside them. At start it wires its controller: network toasts, the update
// check two seconds later, the forced sign-out, real-time message events and
// the clicks on message notifications, and the softphone opening for calls.
//
// Desktop layout (640 pixels wide or more): the side navigation, a 2-pixel
// gap, the pages and, while the softphone is open, its panel; Ctrl+Shift+T
// shows or hides the softphone. Below 640 pixels: the pages over a bottom
// bar with the same entries. Where the open panel would leave the pages
// less than kMinPagesWidth, the panel stands in the pages' place instead
// (Phone marked, no page marked) until a page is chosen, which closes it.
// The side navigation is compact beside the panel below 1180 pixels, and
// wherever its full width would leave the pages under kMinPagesWidth. While
// the service cannot be reached a banner stands over the pages and the
// panel, in room of its own.
class HomePage : public QWidget, public StateWithBloC<HomeBloC> {
    Q_OBJECT
public:
    static constexpr int kNarrowWidth = 640;
    static constexpr int kExpandedNavWidth = 1180;
    static constexpr int kUpdateCheckMs = 2000;
    static constexpr int kGap = 2;
    // The narrowest pages beside the open softphone panel.
    static constexpr int kMinPagesWidth = 560;
    // The softphone panel's width where it stands in the pages' place.
    static constexpr int kFrontPanelWidth = 360;

    explicit HomePage(QWidget* parent = nullptr);
    ~HomePage() override;

    // Shows a slot; without its role only the no-access toast.
    void onPageSelected(int index);

    int currentIndex() const { return currentIndex_; }
    const QSet<int>& visitedPages() const { return visitedPages_; }
    int pageGeneration() const { return pageGeneration_; }
    // The page built in a slot (null for an empty box) and its key ("" then).
    QWidget* pageAt(int slot) const { return pages_.at(slot); }
    QString pageKeyAt(int slot) const { return keys_.at(slot); }
    QStackedWidget* pagesStack() const { return stack_; }
    DesktopSideNav* sideNav() const { return sideNav_; }
    // The strip over the pages while the service cannot be reached.
    ServiceBanner* serviceBanner() const { return serviceBanner_; }
    HomeBottomBar* bottomBar() const { return bottomBar_; }
    // The softphone panel; null until it was first opened.
    QWidget* softphonePanel() const { return softphonePanel_; }
    bool isNarrowLayout() const { return narrow_; }
    // Whether the open softphone stands in the pages' place.
    bool isSoftphoneInFront() const { return panelInFront_; }
    QShortcut* softphoneShortcut() const { return softphoneShortcut_; }
    // Whether the role wiring has run (the first page is then shown).
    bool isWired() const { return wired_; }

    // The toast for a slot whose role is missing.
    static void showNotAccessInfo(const QWidget* context);

    // Replaces the timer of the update check (null: the event loop's).
    static void setTimerFactory(std::function<std::unique_ptr<OneShotTimer>()> factory);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void wireRoles();
    void refreshBadgesForTab(int index);
    void syncPages();
    void updateLayout();
    void updateNavigation();
    void onDomainChanged();
    void onLogoutRequest();
    void openMessage(const QVariant& payload);
    void openPushMessage(const PushMessage& message, bool launched);
    void openConversation(const std::optional<QString>& name, const QString& number, const QString& uuid,
                          const std::optional<MessageThread>& thread);
    void showMessagesPage();
    void bringPagesToFront();

    int currentIndex_ = 0;
    QSet<int> visitedPages_;
    int pageGeneration_ = 0;
    bool wired_ = false;
    bool narrow_ = false;
    bool panelInFront_ = false;
    bool signingOut_ = false;

    DesktopSideNav* sideNav_ = nullptr;
    QWidget* gap_ = nullptr;
    ServiceBanner* serviceBanner_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::array<QWidget*, 5> holders_{};
    std::array<QPointer<QWidget>, 5> pages_{};
    std::array<QString, 5> keys_{};
    HomeBottomBar* bottomBar_ = nullptr;
    QPointer<QWidget> softphonePanel_;
    QWidget* panelHolder_ = nullptr;
    QShortcut* softphoneShortcut_ = nullptr;
    std::unique_ptr<OneShotTimer> updateTimer_;

    Subscription domainChanged_;
    Subscription logout_;
    Subscription upgrade_;
    Subscription pushOpened_;
    Subscription pushLaunched_;
    Subscription viewState_;
    Subscription access_;
    Subscription softphoneOpen_;
    Subscription softphoneInCall_;
    Subscription unread_;
    Subscription menuStatus_;
    Subscription serviceUnreachable_;
};
