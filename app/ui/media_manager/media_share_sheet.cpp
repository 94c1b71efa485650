/*
 * Two cards shown as desktop dialogs: one offers a copy of a local file or a look at its folder,
 * the other asks before a download. Both create their labels and buttons empty and fill them in
 * retranslate(), which runs again when the language changes. A button closes its dialog through
 * NavigationUtils::pop() with true or false as the result, except that the folder button keeps the
 * sheet open when no folder could be shown. The save dialog and the folder opener can be replaced
 * for the whole process; an empty replacement leaves the standard ones in use.
 */
#include "ui/media_manager/media_share_sheet.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/desktop_launcher.h"
#include "ui/common/navigation/desktop_dialog_view.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/media_manager/media_file_type.h"
#include "utils/dialog_folder.h"
#include "utils/document_util.h"

#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Looked up at each call, so text set after a language change comes from the current table. The
// pointer is not tested: a table must be set before either card is built.
const StringsBase& shareStrings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// Kept in a function so that it exists from its first use, whatever the order of static
// initialisation. Empty means that QFileDialog is used.
MediaShareSheet::SaveDialog& saveDialog()
{
    static MediaShareSheet::SaveDialog dialog;
    return dialog;
}

// Empty means that DesktopLauncher opens the folder.
MediaShareSheet::FolderOpener& folderOpener()
{
    static MediaShareSheet::FolderOpener opener;
    return opener;
}

// The colour is read at each paint, so a repaint is enough to follow a change of theme.
void paintCard(QWidget* widget)
{
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QuorvixColorsX::colors(widget).popupBackground);
    p.drawRoundedRect(QRectF(widget->rect()), 16, 16);
}

}  // namespace

// `path` is the file on disk; `suggestedName` is used only as the name offered for a copy. A
// non-empty `note` replaces the standard text about the file type and makes the note visible
// whatever the extension.
MediaShareSheet::MediaShareSheet(const QString& path, const QString& suggestedName, QWidget* parent,
                                 const QString& note)
    : QWidget(parent), path_(path), suggestedName_(suggestedName), givenNote_(note)
{
    setMinimumWidth(340);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(10);

    TXText::Style titleStyle;
    titleStyle.size = 16;
    titleStyle.bold = true;
    titleStyle.themeColor = &QuorvixColors::textPrimary;
    title_ = new TXText(QString(), titleStyle, this);
    column->addWidget(title_);

    TXText::Style noteStyle;
    noteStyle.size = 13;
    noteStyle.maxLines = 6;
    noteStyle.themeColor = &QuorvixColors::textSecondary;
    note_ = new TXText(QString(), noteStyle, this);
    // A file the client does not open: only a copy can be had.
    note_->setVisible(!givenNote_.isEmpty() || path_.endsWith(QLatin1String(MediaFileType::kOpaqueExtension)));
    column->addWidget(note_);

    folderRow_ = new QWidget(this);
    auto* folderLine = new QHBoxLayout(folderRow_);
    folderLine->setContentsMargins(0, 0, 0, 0);
    folderLine->setSpacing(8);
    folderPath_ = new QLineEdit(QDir::toNativeSeparators(QFileInfo(path_).absolutePath()), folderRow_);
    folderPath_->setReadOnly(true);
    // Puts the cursor at the start, so a path too long for the field shows its beginning and not
    // its end.
    folderPath_->setCursorPosition(0);
    folderLine->addWidget(folderPath_, 1);
    copyFolder_ = new TXButton([this] { pressCopyFolder(); }, QString(), folderRow_);
    folderLine->addWidget(copyFolder_);
    // The field takes the button's height so that the two line up in the row.
    folderPath_->setFixedHeight(copyFolder_->sizeHint().height());
    // Hidden until pressShowInFolder() fails to open the folder.
    folderRow_->hide();
    column->addWidget(folderRow_);
    column->addSpacing(6);

    save_ = new TXButton([this] { pressSaveCopy(); }, QString(), this);
    column->addWidget(save_);
    folder_ = new TXButton([this] { pressShowInFolder(); }, QString(), this);
    column->addWidget(folder_);
    cancel_ = new TXButton([this] { pressCancel(); }, QString(), this);
    column->addWidget(cancel_);
    retranslate();
}

// The note has three sources, in this order: the folder could not be shown, the caller's own note,
// the file type is not allowed. It is set even while the note is hidden, so showing it later needs
// no other step.
void MediaShareSheet::retranslate()
{
    const StringsBase& s = shareStrings();
    // The name of the file that is there, not the name a copy would take:
    // the words and the folder shown agree.
    title_->setText(QFileInfo(path_).fileName());
    if (folderNotShown_) note_->setText(s.folderNotShown());
    else note_->setText(givenNote_.isEmpty() ? s.fileTypeNotAllowed() : givenNote_);
    copyFolder_->setText(s.copyAction());
    save_->setText(s.saveCopyAction());
    folder_->setText(s.showInFolderAction());
    cancel_->setText(s.cancel());
}

// Takes effect for sheets already open too, since the function is looked up when the button is
// pressed. Passing an empty function brings back the standard dialog.
void MediaShareSheet::setSaveDialog(SaveDialog dialog)
{
    saveDialog() = std::move(dialog);
}

// The function gets the folder's path and returns whether it was shown; false makes the sheet stay
// open with its notice.
void MediaShareSheet::setFolderOpener(FolderOpener opener)
{
    folderOpener() = std::move(opener);
}

// Reads the whole file into memory and gives back what saveDocument() returns. An empty string
// stands for failure: a source that cannot be opened and any exception end the same way, so
// nothing is thrown into the button's handler.
QString MediaShareSheet::saveCopy(const QString& path, const QString& target)
{
    try {
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly)) return {};
        return DocumentUtil::saveDocument(target, source.readAll(), DocumentUtil::SavedFor::user);
    } catch (...) {
        return {};
    }
}

void MediaShareSheet::pressSaveCopy()
{
    // What the rest needs is copied into locals before the sheet closes; after pop() no member may
    // be touched, as the sheet can be gone.
    const QString suggested = DialogFolder::forSaving(suggestedName_);
    QWidget* parent = window();
    const QString path = path_;
    // The sheet closes first: the dialog is modal and the sheet may go
    // meanwhile.
    NavigationUtils::pop(this, true);
    const QString target = saveDialog() ? saveDialog()(parent, suggested)
                                        : QFileDialog::getSaveFileName(parent, shareStrings().saveCopyAction(), suggested);
    DialogFolder::remember(target);
    // An empty target means that the dialog was cancelled: no copy and no toast.
    if (target.isEmpty()) return;
    const QString written = saveCopy(path, target);
    AppToast::showToast(written.isEmpty() ? shareStrings().downloadFailed() : shareStrings().copySaved());
}

// The sheet closes only when the folder was really shown. Otherwise folderNotShown_ is set before
// retranslate(), which then chooses the failure text, and the button stays there for another try.
void MediaShareSheet::pressShowInFolder()
{
    const QString folder = QFileInfo(path_).absolutePath();
    const bool shown = folderOpener()
                           ? folderOpener()(folder)
                           : DesktopLauncher::open(QUrl::fromLocalFile(folder)) == DesktopLauncher::Outcome::opened;
    if (shown) {
        NavigationUtils::pop(this, true);
        return;
    }
    // Nothing showed it: the sheet stays and says so, with the path to copy.
    folderNotShown_ = true;
    note_->show();
    folderRow_->show();
    retranslate();
}

void MediaShareSheet::pressCopyFolder()
{
    // Copies the path as displayed, with the platform's own separators.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(folderPath_->text());
    AppToast::showToast(shareStrings().copiedToClipboard());
}

void MediaShareSheet::pressCancel()
{
    NavigationUtils::pop(this, false);
}

// The sheet is created without a parent and handed to showDesktopDialog(), whose result is
// returned unchanged.
bool MediaShareSheet::show(QWidget* context, const QString& path, const QString& suggestedName, const QString& note)
{
    // As high as its content: a note and the folder's path may come later.
    return showDesktopDialog(context, new MediaShareSheet(path, suggestedName, nullptr, note), QSize(420, 520));
}

QString MediaShareSheet::title() const
{
    return title_->text();
}

// isHidden() tells whether the label itself was hidden, so the answer is right even when the
// dialog is not on screen; isVisible() would be false then.
QString MediaShareSheet::note() const
{
    return note_->isHidden() ? QString() : note_->text();
}

// Empty until the folder failed to open, as the row stays hidden up to then.
QString MediaShareSheet::shownFolder() const
{
    return folderRow_->isHidden() ? QString() : folderPath_->text();
}

// Qt sends LanguageChange when a translator is installed or removed. The event still goes on to
// the base class.
void MediaShareSheet::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void MediaShareSheet::paintEvent(QPaintEvent*)
{
    paintCard(this);
}

// Sets up the layout only; the texts come from the retranslate() call at the end.
MediaDownloadConfirmation::MediaDownloadConfirmation(QWidget* parent) : QWidget(parent)
{
    setMinimumWidth(320);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(12);

    TXText::Style titleStyle;
    titleStyle.size = 16;
    titleStyle.bold = true;
    titleStyle.themeColor = &QuorvixColors::textPrimary;
    title_ = new TXText(QString(), titleStyle, this);
    column->addWidget(title_);

    TXText::Style textStyle;
    textStyle.size = 14;
    textStyle.maxLines = 4;
    textStyle.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    textStyle.themeColor = &QuorvixColors::textPrimary;
    text_ = new TXText(QString(), textStyle, this);
    column->addWidget(text_);
    column->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // The stretch takes the free width, which pushes both buttons to the right edge.
    buttons->addStretch(1);
    cancel_ = new TXButton([this] { pressCancel(); }, QString(), this);
    buttons->addWidget(cancel_);
    download_ = new TXButton([this] { pressDownload(); }, QString(), this);
    buttons->addWidget(download_);
    column->addLayout(buttons);
    retranslate();
}

// The title and the confirming button share one string, so they change together.
void MediaDownloadConfirmation::retranslate()
{
    const StringsBase& s = shareStrings();
    title_->setText(s.downloadAction());
    text_->setText(s.downloadMediaConfirm());
    cancel_->setText(s.cancel());
    download_->setText(s.downloadAction());
}

// `onAnswer` gets true only for the download button. Cancel gives false, and so does a dialog that
// ends without a result, because an invalid QVariant counts as no. An empty `onAnswer` is allowed.
bool MediaDownloadConfirmation::ask(QWidget* context, std::function<void(bool)> onAnswer)
{
    return showDesktopDialog(context, new MediaDownloadConfirmation(), QSize(420, 260),
                             [onAnswer = std::move(onAnswer)](const QVariant& result) {
                                 if (onAnswer) onAnswer(result.isValid() && result.toBool());
                             });
}

// The value given to pop() is the result that the callback in ask() turns into the answer.
void MediaDownloadConfirmation::pressDownload()
{
    NavigationUtils::pop(this, true);
}

void MediaDownloadConfirmation::pressCancel()
{
    NavigationUtils::pop(this, false);
}

void MediaDownloadConfirmation::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void MediaDownloadConfirmation::paintEvent(QPaintEvent*)
{
    paintCard(this);
}
