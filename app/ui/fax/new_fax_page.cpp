/*
 * Builds the form for sending a fax and connects it to its bloc. User actions go down as calls,
 * and the results come back through stream listeners that rebuild the number dropdown and the file
 * views, switch the add box, show errors or close the page. Pressing send first checks the fields,
 * then asks for confirmation if nothing is attached, and both ways end in the same step that fills
 * the model. The page is closed with the destination as its result once the fax has been accepted.
 */
#include "ui/fax/new_fax_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "res/theme/quorvix_colors.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_dropdown_widget.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/common/sheet_page_parts.h"
#include "ui/fax/fax_attachment_view.h"
#include "ui/fax/fax_destination.h"
#include "ui/fax/fax_form_parts.h"
#include "ui/fax/fax_glyphs.h"
#include "ui/fax/fax_list_tab.h"
#include "utils/app_utils.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

constexpr int kTilesPerRow = 4;

// The card asking whether a fax without documents is sent.
class NoAttachmentCard : public QWidget {
public:
    NoAttachmentCard(std::function<void()> onSend, QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("FaxNoAttachmentCard"));
        setMinimumWidth(320);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 20);
        column->setSpacing(10);
        auto* picture = new QWidget(this);
        picture->setFixedSize(100, 100);
        // The picture is a plain widget without a paint method of its own, so the card draws it
        // from eventFilter().
        picture->installEventFilter(this);
        picture_ = picture;
        column->addWidget(picture, 0, Qt::AlignHCenter);
        TXText::Style title;
        title.size = 20;
        title.weight = 700;
        title.alignment = Qt::AlignCenter;
        column->addWidget(new TXText(S().noAttachments(), title, this));
        TXText::Style text;
        text.size = 14;
        text.alignment = Qt::AlignHCenter | Qt::AlignTop;
        text.maxLines = 4;
        text.themeColor = &QuorvixColors::textSecondary;
        auto* warning = new TXText(S().noAttachmentsWarning(), text, this);
        column->addWidget(warning);
        column->addStretch(1);
        // The button callbacks hold a guarded pointer because the card may be destroyed before
        // they finish. If onSend already led to that, the pop is skipped.
        QPointer<NoAttachmentCard> self(this);
        send_ = new TXButton(
            [self, onSend] {
                if (onSend) onSend();
                if (self) NavigationUtils::pop(self);
            },
            S().sendFaxWithoutAttachments(), this);
        send_->setObjectName(QStringLiteral("FaxSendWithoutAttachments"));
        column->addWidget(send_);
        cancel_ = new TXButton(
            [self] {
                if (self) NavigationUtils::pop(self);
            },
            S().cancel(), QuorvixColorsX::colors(this).primary, std::nullopt, this);
        cancel_->setObjectName(QStringLiteral("FaxCancelWithoutAttachments"));
        cancel_->setBackgroundSlot(&QuorvixColors::barBackground);
        column->addWidget(cancel_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == picture_ && event->type() == QEvent::Paint) {
            QPainter p(picture_);
            paintFaxEmptyPicture(p, QRectF(picture_->rect()), picture_, FaxGlyphs::document());
            // Returning true ends the handling of this paint event here. Other events, and those
            // of other widgets, go to the base class.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget* picture_ = nullptr;
    TXButton* send_ = nullptr;
    TXButton* cancel_ = nullptr;
};

}  // namespace

NewFaxPage::NewFaxPage(QWidget* parent) : QWidget(parent), StateWithBloC<NewFaxBloC>("NewFaxPageState")
{
    setObjectName(QStringLiteral("NewFaxPage"));
    recipientText_ = new TextEditingController(this);
    nameText_ = new TextEditingController(this);
    notesText_ = new TextEditingController(this);

    QVBoxLayout* column = SheetPageParts::frame(this);
    column->setSpacing(8);
    // The frame's column belongs to an inner widget, and that widget, not the page, is the parent
    // of the form's fields.
    QWidget* body = column->parentWidget();
    title_ = FaxFormParts::title(S().sendNewFaxTitle(), body);
    column->addWidget(title_);

    fromLabel_ = FaxFormParts::sectionLabel(S().from() + QLatin1Char(':'), body);
    column->addWidget(fromLabel_);
    fromSlot_ = new QWidget(body);
    fromRow_ = new QHBoxLayout(fromSlot_);
    fromRow_->setContentsMargins(0, 0, 0, 0);
    fromRow_->setSpacing(10);
    fromRow_->addWidget(FaxFormParts::glyphView(FaxGlyphs::fax(), 20, fromSlot_), 0, Qt::AlignVCenter);
    column->addWidget(fromSlot_);
    // Puts in an empty dropdown straight away, so that from_ is set before the numbers arrive.
    // sendPressed() uses from_ without a null check, and with no number to choose the required
    // check has something to report on.
    showLines({});

    recipientBlock_ = FaxFormParts::RecipientBlock::add(column, body, recipientText_);

    TXTextField::Options name;
    name.inputType = TXTextField::InputType::name;
    name.inputCapitalization = TXTextField::Capitalization::sentences;
    name.maxLength = kNameMaxLength;
    name.prefixIcon = FaxFormParts::fieldIcon(DesktopGlyph::person(), this);
    name_ = new TXTextField(nameText_, S().faxRecipientNameLabel(), name, body);
    column->addWidget(name_);
    nameInfo_ = FaxFormParts::note(S().faxRecipientNameInfo(), body);
    column->addWidget(nameInfo_);

    TXTextField::Options notes;
    notes.inputType = TXTextField::InputType::multiline;
    notes.inputCapitalization = TXTextField::Capitalization::sentences;
    notes.maxLines = 3;
    notes.maxLength = kNotesMaxLength;
    notes.prefixIcon = FaxFormParts::fieldIcon(FaxGlyphs::document(), this);
    notes_ = new TXTextField(notesText_, S().faxNotes(), notes, body);
    column->addWidget(notes_);
    notesInfo_ = FaxFormParts::note(S().optional(), body);
    column->addWidget(notesInfo_);

    addLabel_ = FaxFormParts::sectionLabel(S().faxAddFile() + QLatin1Char(':'), body);
    column->addWidget(addLabel_);
    tiles_ = new QWidget(body);
    tilesLayout_ = new QGridLayout(tiles_);
    tilesLayout_->setContentsMargins(0, 0, 0, 0);
    tilesLayout_->setSpacing(8);
    tilesLayout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(tiles_);
    auto* rows = new QWidget(body);
    fileRows_ = new QVBoxLayout(rows);
    fileRows_->setContentsMargins(0, 0, 0, 0);
    fileRows_->setSpacing(6);
    column->addWidget(rows);
    // The box reports a press to the page's addFile(), which checks the add state again before a
    // dialog opens.
    auto* box = new FaxFormParts::AddFileBox([this] { addFile(); }, body);
    box->setHint(S().faxUploadFilesInfo());
    addBox_ = box;
    addButton_ = box->button();
    column->addWidget(addBox_);

    column->addSpacing(16);
    send_ = new TXButton([this] { sendPressed(); }, S().sendFax(), body);
    send_->setObjectName(QStringLiteral("FaxSendButton"));
    column->addWidget(send_);
    column->addStretch(1);

    // Follows the bloc's loading stream, which turns on when a send starts and off when it is
    // answered or fails to start.
    sending_ = new LoadingFullPageWidget(bloc->isLoadingStream(), this, S().sendingNewFax());

    // The listeners come after the widgets because they write into them, and a subject that
    // already holds a value, as the file list does, may deliver it on listening. Each one checks
    // the guarded pointer before it uses the page.
    QPointer<NewFaxPage> self(this);
    linesSub_ = bloc->faxConfigurationStream().listen([self](const QStringList& numbers) {
        if (self) self->showLines(numbers);
    });
    filesSub_ = bloc->filesStream().listen([self](const QList<FileSelectedModel>& files) {
        if (self) self->showFiles(files);
    });
    stateSub_ = bloc->filesValidatorStream().listen([self](int state) {
        if (self) self->showFilesState(state);
    });
    sentSub_ = bloc->sendFaxStream().listen([self](const QString& destination) {
        if (!self) return;
        // Closing waits for the next turn of the event loop. The bloc publishes the destination
        // from inside its answer handler and still has to turn loading off afterwards, so closing
        // the page at once could take the bloc away under it. The destination is passed on as the
        // page's result.
        QTimer::singleShot(0, self, [self, destination] {
            if (self) NavigationUtils::pop(self, QVariant(destination));
        });
    });
    errorSub_ = bloc->errorMessageStream().listen([self](const std::optional<QString>& message) {
        // The stream can also carry no message or an empty one, and neither shows a notice.
        if (self && message && !message->isEmpty()) showSnackBar(*message, self);
    });

    // Requested last, so that the listener for the numbers is in place even if the answer comes at
    // once.
    bloc->loadFaxConfigurations();
}

NewFaxPage::~NewFaxPage()
{
    // Stops the deliveries before the widgets that the listeners write into are destroyed.
    linesSub_.cancel();
    filesSub_.cancel();
    stateSub_.cancel();
    sentSub_.cancel();
    errorSub_.cancel();
}

void NewFaxPage::showLines(const QStringList& numbers)
{
    std::vector<TXDropdownWidget::Item> items;
    for (const QString& number : numbers) items.push_back({number, AppUtils::showPhoneNumberInFormat(number)});
    // Keeps the chosen number if it is still offered. With B chosen, the list A, B keeps B, the
    // list A, C changes to A, and an empty list clears the choice.
    if (numbers.isEmpty() || !numbers.contains(fromNumber_)) fromNumber_ = numbers.isEmpty() ? QString() : numbers.first();
    // The dropdown is made anew for each list, and its callback keeps fromNumber_ in step with the
    // user's choice. An empty fromNumber_ is passed as no selection, so the required check can
    // tell it from a real value.
    auto* dropdown = new TXDropdownWidget(
        S().faxNumber(), items, [this](const QString& value) { fromNumber_ = value; },
        fromNumber_.isEmpty() ? std::nullopt : std::optional<QString>(fromNumber_), 400, 14,
        TXValidator::requiredDropdown(S().requiredConfigurationFieldInfo()), fromSlot_);
    if (from_) {
        // The layout hands back the item that held the old dropdown: it is ours to free.
        delete fromRow_->replaceWidget(from_, dropdown);
        // Deleted later rather than at once, in case one of its own events is still being handled.
        from_->deleteLater();
    } else {
        fromRow_->addWidget(dropdown, 1);
    }
    from_ = dropdown;
}

void NewFaxPage::showFiles(const QList<FileSelectedModel>& files)
{
    // All views are rebuilt from the list instead of being compared with it. A rebuild can start
    // from a view's own remove callback, so the old views must outlive the current call and are
    // deleted later.
    for (FaxAttachmentView* view : std::as_const(views_)) view->deleteLater();
    views_.clear();
    int tile = 0;
    for (const FileSelectedModel& file : files) {
        QString caption = bloc->pickedName(file.path);
        // Reading the size may throw, for example if the file cannot be read. The caption then
        // stays at the name alone, and the file is still listed.
        try {
            caption += QStringLiteral("  (") + file.size() + QLatin1Char(')');
        } catch (...) {
        }
        // Copied for the callback, since the loop's reference does not outlive this call.
        const QString path = file.path;
        auto* view = new FaxAttachmentView(path, caption, [this, path] { bloc->removeAttachedFile(path); });
        if (view->isTile()) {
            // The counter runs over tiles alone, so files shown as rows leave no gaps in the grid.
            // With four per row, the fifth tile has index 4 and lands in row 1, column 0.
            tilesLayout_->addWidget(view, tile / kTilesPerRow, tile % kTilesPerRow);
            ++tile;
        } else {
            fileRows_->addWidget(view);
        }
        views_ << view;
    }
    // An empty grid is hidden so that it takes no room in the column.
    tiles_->setVisible(tile > 0);
}

void NewFaxPage::showFilesState(int state)
{
    // Kept as well as shown, because addFile() reads it to ignore a press while the limit is on.
    filesState_ = state;
    static_cast<FaxFormParts::AddFileBox*>(addBox_)->setOpen(state != NewFaxBloC::kFilesLimit);
}

void NewFaxPage::addFile()
{
    if (filesState_ == NewFaxBloC::kFilesLimit) return;
    bloc->pickFile(this);
}

void NewFaxPage::sendPressed()
{
    // Works out the add state again from the number of files, which reopens the box after a file
    // was refused for its size.
    bloc->validateFiles();
    // Both checks run before either result is used. Joined in one condition, a bad sending number
    // would skip the recipient's check and leave its message unseen.
    const bool fromBad = from_->validate().has_value();
    const bool numberBad = recipientBlock_.field->validate().has_value();
    if (fromBad || numberBad) return;
    if (!bloc->filesEmpty()) {
        prepareAndSend();
        return;
    }
    // The sheet's callbacks may run after this method has returned, so they reach the page through
    // a guarded pointer.
    QPointer<NewFaxPage> self(this);
    showQModalBottomSheet2(
        this,
        [self]() -> QWidget* {
            auto* card = new NoAttachmentCard([self] {
                if (self) self->prepareAndSend();
            });
            if (self) self->sheet_ = card;
            return card;
        },
        [self] { return QuorvixColorsX::colors(self).popupBackground; });
}

void NewFaxPage::prepareAndSend()
{
    // Gives no value when the text cannot be turned into a destination. This step is also reached
    // from the confirmation card, some time after the first check.
    const std::optional<QString> destination = FaxDestination::fromField(recipientText_->text());
    // The field's check ran before; a number changed since is checked again.
    if (!destination || fromNumber_.isEmpty()) {
        recipientBlock_.field->validate();
        from_->validate();
        return;
    }
    // The files are left out here because the bloc fills them in from its own attachments.
    NewFaxModel model;
    model.faxCallerIdNumber = fromNumber_;
    model.faxDestination = *destination;
    model.notes = notesText_->text();
    model.recipientName = nameText_->text();
    bloc->sendNewFax(model);
}

// Sets the texts again on the existing widgets, so that what was typed and attached survives a
// change of language. A text added to the constructor needs its line here too, or it stays in the
// old language.
void NewFaxPage::retext()
{
    title_->setText(S().sendNewFaxTitle());
    fromLabel_->setText(S().from() + QLatin1Char(':'));
    recipientBlock_.retext();
    name_->setLabel(S().faxRecipientNameLabel());
    nameInfo_->setText(S().faxRecipientNameInfo());
    notes_->setLabel(S().faxNotes());
    notesInfo_->setText(S().optional());
    addLabel_->setText(S().faxAddFile() + QLatin1Char(':'));
    static_cast<FaxFormParts::AddFileBox*>(addBox_)->setHint(S().faxUploadFilesInfo());
    send_->setText(S().sendFax());
}

void NewFaxPage::changeEvent(QEvent* event)
{
    // The base class handles the event first, and the texts follow.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void NewFaxPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The colour is looked up at each paint, so a changed theme shows with the next repaint.
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
