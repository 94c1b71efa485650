#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/base/list_view/list_rows_model.h"
#include "ui/message/conversation/conversation_page.h"
#include "ui/message/message_bloc.h"
#include "ui/message/message_thread_rows.h"
#include "utils/rx/subscription.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AvatarPhotos;
class CallStartPagesImpl;
class ConnectingWidget;
class DesktopPaneDivider;
class DesktopPrimaryAction;
class DesktopToolbar;
class FilterWidget;
class MessageCampaignStrip;
class MessageDetailPlaceholder;
class MessageFilterBar;
class MessageThreadRowDelegate;
class PagedListFrame;
class QMenu;
class RowListView;
class TextEditingController;

// The conversations page of the home shell: the conversations of every
// channel (MessageBloC) with the search field and the filter menu, the
// campaign strip, the row menu, the new-message flow, and from a body width
// of 680 the selected conversation's pane beside the list.
class MessagePage : public QWidget, public StateWithBloC<MessageBloC> {
    Q_OBJECT
public:
    // The body width from which the list and the detail pane sit side by side.
    static constexpr int kWideWidth = 680;
    static constexpr int kListPaneWidth = 320;

    explicit MessagePage(QWidget* parent = nullptr);
    ~MessagePage() override;

    MessageBloC& controller() const { return *bloc; }

    // The toolbar's action: a number from the contacts picker, then its
    // conversation.
    void newMessage();
    // A click on a row.
    void openRow(int row);
    QMenu* openRowMenu(int row, const QPoint& globalPos);
    void chooseMenuEntry(int row, MessageThreadMenuEntry entry);
    // The confirmation, then the delete.
    void confirmDelete(const MessageThreadItem& item);

    // The parts, for tests and screenshots.
    bool isWide() const { return wide_; }
    const std::optional<MessageThreadItem>& selectedItem() const { return selected_; }
    QWidget* body() const { return body_; }
    MessageDetailPlaceholder* detailPane() const { return detail_; }
    // The selected conversation in the detail pane; null while none is shown.
    ConversationPage* conversationPane() const { return conversation_; }
    QWidget* listPane() const { return listPane_; }
    RowListView* list() const { return list_; }
    const ListRowsModel<MessageThreadItem>& model() const { return *model_; }
    MessageThreadRowDelegate* rowDelegate() const { return delegate_; }
    PagedListFrame* frame() const { return frame_; }
    FilterWidget* searchBar() const { return search_; }
    MessageFilterBar* filterBar() const { return filterBar_; }
    MessageCampaignStrip* campaignStrip() const { return campaign_; }
    DesktopToolbar* toolbar() const { return toolbar_; }
    DesktopPrimaryAction* newMessageAction() const { return newMessage_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeListPane();
    void wire();
    void applyWidth(int bodyWidth);
    void showRows(const QList<MessageThreadItem>& rows);
    // The rows in view that show the photo of `address`, painted again.
    void repaintPhoto(const QString& address);
    void searchTyped();
    void chooseFilter(MessageFilterType filter);
    void refreshIfIdle(std::function<void()> done);
    void select(const std::optional<MessageThreadItem>& item);
    // After a layout pass: the next page when the rows do not fill the
    // view; the first row selected on a wide body without a selection.
    void afterLayout();
    void scheduleAfterLayout();
    void showConversation(const QString& number, const std::optional<QString>& name,
                          const std::optional<QString>& contactId);
    // The detail pane shows the selected conversation (a new screen for
    // another thread), or the placeholder without one.
    void showDetail();
    // Opens a conversation page; when it closes the list reloads if it
    // changed, and the unread count is asked again.
    void pushConversation(QWidget* page);
    int rowOfId(const std::optional<QString>& id) const;

    DesktopToolbar* toolbar_ = nullptr;
    DesktopPrimaryAction* newMessage_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* listPane_ = nullptr;
    DesktopPaneDivider* divider_ = nullptr;
    MessageDetailPlaceholder* detail_ = nullptr;
    // Holds the placeholder or the selected conversation.
    QWidget* detailHost_ = nullptr;
    QPointer<ConversationPage> conversation_;
    MessageCampaignStrip* campaign_ = nullptr;
    TextEditingController* terms_ = nullptr;
    FilterWidget* search_ = nullptr;
    MessageFilterBar* filterBar_ = nullptr;
    RowListView* list_ = nullptr;
    ListRowsModel<MessageThreadItem>* model_ = nullptr;
    MessageThreadRowDelegate* delegate_ = nullptr;
    PagedListFrame* frame_ = nullptr;
    ConnectingWidget* connecting_ = nullptr;
    std::unique_ptr<CallStartPagesImpl> pages_;
    std::shared_ptr<AvatarPhotos> photos_;

    std::optional<MessageThreadItem> selected_;
    // The thread last confirmed for deletion, until the list shows it gone.
    std::optional<QString> deleting_;
    bool wide_ = false;
    MessageFilterType selectedFilter_ = MessageFilterType::all;
    bool afterLayoutQueued_ = false;

    Subscription rowsSub_;
    Subscription errorSub_;
    Subscription copiedSub_;
    Subscription campaignSub_;
    Subscription photosSub_;
};
