#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/common/navigation/desktop_wide_sheet.h"
#include "ui/fax/fax_form_parts.h"
#include "ui/fax/new_fax_bloc.h"
#include "utils/rx/subscription.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class FaxAttachmentView;
class LoadingFullPageWidget;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class TextEditingController;
class TXButton;
class TXDropdownWidget;
class TXText;
class TXTextField;

// The New fax form: from one of the domain's fax lines to a US fax number,
// with an optional recipient name and notes and up to six documents.
// Opened as a sheet; closes with the destination ("1" and ten digits) once
// the service accepted the fax, without a value when dismissed.
class NewFaxPage : public QWidget, public DesktopWideSheet, public StateWithBloC<NewFaxBloC> {
    Q_OBJECT
public:
    static constexpr int kNameMaxLength = 40;
    static constexpr int kNotesMaxLength = 4000;

    explicit NewFaxPage(QWidget* parent = nullptr);
    ~NewFaxPage() override;

    NewFaxBloC& controller() const { return *bloc; }
    TXDropdownWidget* fromField() const { return from_; }
    QString fromNumber() const { return fromNumber_; }
    TXTextField* recipientField() const { return recipientBlock_.field; }
    TextEditingController* recipientText() const { return recipientText_; }
    TextEditingController* nameText() const { return nameText_; }
    TextEditingController* notesText() const { return notesText_; }
    TXButton* sendButton() const { return send_; }
    QWidget* addBox() const { return addBox_; }
    QList<FaxAttachmentView*> attachmentViews() const { return views_; }
    // The add button (the file dialog while files can be added).
    void addFile();
    // Send fax: checks, then the no-attachment sheet or the send.
    void sendPressed();
    // Builds the fax from the form and sends it.
    void prepareAndSend();
    // The question asked before a fax without documents is sent; null when
    // not shown.
    QWidget* noAttachmentSheet() const { return sheet_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showLines(const QStringList& numbers);
    void showFiles(const QList<FileSelectedModel>& files);
    void showFilesState(int state);
    void retext();

    QString fromNumber_;
    QWidget* fromSlot_ = nullptr;
    QHBoxLayout* fromRow_ = nullptr;
    TXDropdownWidget* from_ = nullptr;
    TextEditingController* recipientText_ = nullptr;
    TextEditingController* nameText_ = nullptr;
    TextEditingController* notesText_ = nullptr;
    TXText* title_ = nullptr;
    TXText* fromLabel_ = nullptr;
    TXText* nameInfo_ = nullptr;
    TXText* notesInfo_ = nullptr;
    TXText* addLabel_ = nullptr;
    TXText* addInfo_ = nullptr;
    FaxFormParts::RecipientBlock recipientBlock_;
    TXTextField* name_ = nullptr;
    TXTextField* notes_ = nullptr;
    QWidget* tiles_ = nullptr;
    QGridLayout* tilesLayout_ = nullptr;
    QVBoxLayout* fileRows_ = nullptr;
    QList<FaxAttachmentView*> views_;
    QWidget* addBox_ = nullptr;
    QWidget* addButton_ = nullptr;
    TXButton* send_ = nullptr;
    LoadingFullPageWidget* sending_ = nullptr;
    QPointer<QWidget> sheet_;
    int filesState_ = NewFaxBloC::kFilesOpen;
    Subscription linesSub_;
    Subscription filesSub_;
    Subscription stateSub_;
    Subscription sentSub_;
    Subscription errorSub_;
};
