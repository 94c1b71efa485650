#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/base/list_view/list_rows_model.h"
#include "ui/call_history/call_bloc.h"
#include "ui/call_history/call_history_row_delegate.h"
#include "utils/rx/subscription.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CallHistoryRowDelegate;
class CallStartPagesImpl;
class CallTabsBar;
class ConnectingWidget;
class DesktopToolbar;
class FilterWidget;
class PagedListFrame;
class QMenu;
class QStackedWidget;
class RowListView;
class TabController;
class TextEditingController;
class VoiceMailPage;

// The calls page of the home shell: the Recents and Voicemail tabs. The
// recents list belongs to this page and its CallBloC, so it survives
// switching tabs; the voicemail tab is a VoiceMailPage of its own.
class CallPage : public QWidget, public StateWithBloC<CallBloC> {
    Q_OBJECT
public:
    explicit CallPage(QWidget* parent = nullptr);
    ~CallPage() override;

    // The parts, for tests and screenshots.
    RowListView* recentsList() const { return list_; }
    const ListRowsModel<CallItem>& recentsModel() const { return *model_; }
    PagedListFrame* recentsFrame() const { return frame_; }
    FilterWidget* searchBar() const { return search_; }
    TabController* tabController() const { return tabs_; }
    CallTabsBar* tabsBar() const { return tabsBar_; }
    VoiceMailPage* voiceMailPage() const { return voiceMail_; }
    CallBloC& controller() const { return *bloc; }
    CallHistoryRow rowAt(int row) const;

    // The row actions.
    void callAction(const QString& number, const std::optional<QString>& contactId,
                    const std::optional<QString>& contactName);
    void callBackDesktop(const CallItem& item);
    void openHistory(const CallItem& item);
    void openConversation(const CallItem& item);
    void contactActionDesktop(const CallItem& item);
    void blockDesktop(const CallItem& item);
    void unblockDesktop(const CallItem& item);
    void showAudioPlayer(const CallItem& item);
    void showAudioDownload(const CallItem& item);
    QMenu* openRowMenu(int row, const QPoint& globalPos);
    void chooseMenuEntry(int row, CallRowMenuEntry entry);
    static QString contactDisplayName(const CallItem& item);
    static CallRowFacts factsOf(const CallItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onButton(int row, int buttonId, const QRect& globalRect);
    void refreshIfIdle(std::function<void()> done = nullptr);

    DesktopToolbar* toolbar_ = nullptr;
    TabController* tabs_ = nullptr;
    CallTabsBar* tabsBar_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    TextEditingController* terms_ = nullptr;
    FilterWidget* search_ = nullptr;
    RowListView* list_ = nullptr;
    ListRowsModel<CallItem>* model_ = nullptr;
    CallHistoryRowDelegate* delegate_ = nullptr;
    PagedListFrame* frame_ = nullptr;
    VoiceMailPage* voiceMail_ = nullptr;
    ConnectingWidget* connecting_ = nullptr;
    std::unique_ptr<CallStartPagesImpl> pages_;
    Subscription rowsSub_;
    Subscription errorSub_;
};
