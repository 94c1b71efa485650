#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/base/list_view/list_rows_model.h"
#include "ui/call_history/call_history_row_delegate.h"
#include "ui/call_history/voice_mail_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

#include <memory>

class CallStartPagesImpl;
class ConnectingWidget;
class FilterWidget;
class PagedListFrame;
class QMenu;
class RowListView;
class TextEditingController;

// The voicemail tab of the calls page: the paged, searchable list of the
// domain's voicemail messages; a click on a row plays the message.
class VoiceMailPage : public QWidget, public StateWithBloC<VoiceMailBloC> {
    Q_OBJECT
public:
    explicit VoiceMailPage(QWidget* parent = nullptr);
    ~VoiceMailPage() override;

    RowListView* list() const { return list_; }
    const ListRowsModel<VoiceMailItem>& model() const { return *model_; }
    PagedListFrame* frame() const { return frame_; }
    FilterWidget* searchBar() const { return search_; }
    VoiceMailBloC& controller() const { return *bloc; }
    CallHistoryRow rowAt(int row) const;

    void callAction(const QString& number, const std::optional<QString>& contactId,
                    const std::optional<QString>& contactName);
    void callBackDesktop(const VoiceMailItem& item);
    void openNumberInfo(const VoiceMailItem& item);
    void openConversation(const VoiceMailItem& item);
    void contactActionDesktop(const VoiceMailItem& item);
    void blockDesktop(const VoiceMailItem& item);
    void unblockDesktop(const VoiceMailItem& item);
    void showAudioPlayer(const VoiceMailItem& item);
    void showAudioDownload(const VoiceMailItem& item);
    QMenu* openRowMenu(int row, const QPoint& globalPos);
    void chooseMenuEntry(int row, CallRowMenuEntry entry);
    static QString contactDisplayName(const VoiceMailItem& item);
    static CallRowFacts factsOf(const VoiceMailItem& item);

protected:
    void changeEvent(QEvent* event) override;

private:
    void onButton(int row, int buttonId, const QRect& globalRect);
    void refreshIfIdle(std::function<void()> done = nullptr);

    TextEditingController* terms_ = nullptr;
    FilterWidget* search_ = nullptr;
    RowListView* list_ = nullptr;
    ListRowsModel<VoiceMailItem>* model_ = nullptr;
    CallHistoryRowDelegate* delegate_ = nullptr;
    PagedListFrame* frame_ = nullptr;
    ConnectingWidget* connecting_ = nullptr;
    std::unique_ptr<CallStartPagesImpl> pages_;
    Subscription rowsSub_;
    Subscription errorSub_;
};
