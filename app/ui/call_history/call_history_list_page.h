#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/base/list_view/list_rows_model.h"
#include "ui/call_history/call_history_row_delegate.h"
#include "ui/call_history/call_row_actions.h"
#include "utils/rx/subscription.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CallStartPagesImpl;
class ConnectingWidget;
class FilterWidget;
class PagedListFrame;
class QMenu;
class RowListView;
class TextEditingController;

// What the recents list and the voicemail list show and do alike: the search
// bar over the list, its empty state and loading layers (PagedListFrame), the
// rows from the controller (CallBloC or VoiceMailBloC), its errors as snack
// bars, the connecting overlay of a call start, and the row actions (call
// back, message, contact, block, unblock, recording, menu). Built for those
// two lists only (call_history_list_page.cpp).
template <class Bloc, class Item>
class CallHistoryListPage : public QWidget, public StateWithBloC<Bloc> {
public:
    ~CallHistoryListPage() override;

    FilterWidget* searchBar() const { return search_; }
    Bloc& controller() const { return *this->bloc; }
    CallHistoryRow rowAt(int row) const;

    // The row actions.
    void callAction(const QString& number, const std::optional<QString>& contactId,
                    const std::optional<QString>& contactName);
    void callBackDesktop(const Item& item);
    void openConversation(const Item& item);
    void contactActionDesktop(const Item& item);
    void blockDesktop(const Item& item);
    void unblockDesktop(const Item& item);
    void showAudioPlayer(const Item& item);
    void showAudioDownload(const Item& item);
    QMenu* openRowMenu(int row, const QPoint& globalPos);
    void chooseMenuEntry(int row, CallRowMenuEntry entry);
    static QString contactDisplayName(const Item& item);
    static CallRowFacts factsOf(const Item& item);

protected:
    CallHistoryListPage(const char* stateName, QWidget* parent);

    // The list, its search bar and `emptyState` in their frame (made a child
    // of `frameParent`).
    PagedListFrame* makeListFrame(QWidget* emptyState, QWidget* frameParent);
    // Wires the list to the controller; a click on a row runs `rowClicked`.
    // With `loadNow` it also asks for the first page with the last search,
    // else that waits for loadFirstPage().
    void startList(std::function<void(const Item&)> rowClicked, bool loadNow = true);
    // Asks for the first page with the last search, once.
    void loadFirstPage();

    // The number's history (the row button and the menu entry).
    virtual void openRowHistory(const Item& item) = 0;
    // The number a conversation is opened with.
    virtual QString conversationNumber(const Item& item) const;
    // The rows were replaced.
    virtual void rowsShown(const QList<Item>&) {}

    void changeEvent(QEvent* event) override;

    RowListView* list_ = nullptr;
    ListRowsModel<Item>* model_ = nullptr;
    PagedListFrame* frame_ = nullptr;

private:
    void onButton(int row, int buttonId, const QRect& globalRect);
    void refreshIfIdle(std::function<void()> done = nullptr);

    TextEditingController* terms_ = nullptr;
    FilterWidget* search_ = nullptr;
    CallHistoryRowDelegate* delegate_ = nullptr;
    ConnectingWidget* connecting_ = nullptr;
    std::unique_ptr<CallStartPagesImpl> pages_;
    bool loadAsked_ = false;
    Subscription rowsSub_;
    Subscription errorSub_;
};
