#pragma once

#include "ui/call_history/call_bloc.h"
#include "ui/call_history/call_history_list_page.h"

class CallTabsBar;
class DesktopToolbar;
class QStackedWidget;
class TabController;
class VoiceMailPage;

// The calls page of the home shell: the Recents and Voicemail tabs. The
// recents list belongs to this page and its CallBloC, so it survives
// switching tabs; the voicemail tab is a VoiceMailPage of its own. The list
// and its row actions are CallHistoryListPage's.
class CallPage : public CallHistoryListPage<CallBloC, CallItem> {
    Q_OBJECT
public:
    explicit CallPage(QWidget* parent = nullptr);

    // The parts, for tests and screenshots.
    RowListView* recentsList() const { return list_; }
    const ListRowsModel<CallItem>& recentsModel() const { return *model_; }
    PagedListFrame* recentsFrame() const { return frame_; }
    TabController* tabController() const { return tabs_; }
    CallTabsBar* tabsBar() const { return tabsBar_; }
    VoiceMailPage* voiceMailPage() const { return voiceMail_; }

    // The row's number history.
    void openHistory(const CallItem& item);

protected:
    void openRowHistory(const CallItem& item) override { openHistory(item); }
    QString conversationNumber(const CallItem& item) const override;
    void rowsShown(const QList<CallItem>& rows) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    DesktopToolbar* toolbar_ = nullptr;
    TabController* tabs_ = nullptr;
    CallTabsBar* tabsBar_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    VoiceMailPage* voiceMail_ = nullptr;
};
