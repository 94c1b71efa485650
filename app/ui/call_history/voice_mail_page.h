#pragma once

#include "ui/call_history/call_history_list_page.h"
#include "ui/call_history/voice_mail_bloc.h"

// The voicemail tab of the calls page: the paged, searchable list of the
// domain's voicemail messages; a click on a row plays the message. The list
// and its row actions are CallHistoryListPage's. Its first page is asked
// for when the tab is first shown.
class VoiceMailPage : public CallHistoryListPage<VoiceMailBloC, VoiceMailItem> {
    Q_OBJECT
public:
    explicit VoiceMailPage(QWidget* parent = nullptr);

    RowListView* list() const { return list_; }
    const ListRowsModel<VoiceMailItem>& model() const { return *model_; }
    PagedListFrame* frame() const { return frame_; }

    // The caller's number history.
    void openNumberInfo(const VoiceMailItem& item);

protected:
    void openRowHistory(const VoiceMailItem& item) override { openNumberInfo(item); }
    // The list loads when the tab is first shown.
    void showEvent(QShowEvent* event) override;
};
