#include "ui/base/audio/audio_download_widget.h"

#include "utils/dialog_folder.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_rounded_card.h"
#include "ui/base/list/circular_progress.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

AudioDownloadWidget::SaveDialog& saveDialog()
{
    static AudioDownloadWidget::SaveDialog dialog;
    return dialog;
}

QString platformSaveDialog(QWidget* parent, const QString& title, const QString& proposed, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, proposed, filter);
}

} // namespace

AudioDownloadWidget::AudioDownloadWidget(const QString& kind, const QString& id, QWidget* parent)
    : QWidget(parent), StateWithBloC<AudioDownloadBloC>("AudioDownloadWidget"), kind_(kind), id_(id)
{
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addStretch();
    progress_ = new CircularProgress(28, 3, [this] { return QuorvixColorsX::colors(this).primary; }, this);
    column->addWidget(progress_, 0, Qt::AlignHCenter);
    TXText::Style style;
    style.size = 14;
    style.alignment = Qt::AlignCenter;
    style.maxLines = 2;
    label_ = new TXText(QString(), style, this);
    column->addWidget(label_);
    column->addStretch();

    loadingSub_ = bloc->isLoadingStream().listen([this](bool loading) {
        saving_ = loading;
        update();
        progress_->setVisible(loading);
        label_->setText(loading ? S().downloadingAudio() + QStringLiteral("...") : QString());
    });
}

AudioDownloadWidget::~AudioDownloadWidget()
{
    loadingSub_.cancel();
}

void AudioDownloadWidget::showSheet(QWidget* context, const QString& kind, const QString& id)
{
    showQModalBottomSheet2(
        context,
        [kind, id]() -> QWidget* {
            auto* holder = new QWidget();
            auto* layout = new QHBoxLayout(holder);
            layout->setContentsMargins(20, 20, 20, 20);
            layout->addWidget(new AudioDownloadWidget(kind, id, holder));
            return holder;
        },
        QColor(Qt::transparent));
}

QString AudioDownloadWidget::proposedName(const QDateTime& now)
{
    QString time = now.toString(Qt::ISODateWithMs).replace(QLatin1Char(':'), QLatin1Char('-'));
    time = time.section(QLatin1Char('.'), 0, 0);
    return QStringLiteral("Quorvix_audio_") + time + QStringLiteral(".mp3");
}

void AudioDownloadWidget::setSaveDialog(SaveDialog dialog)
{
    saveDialog() = std::move(dialog);
}

void AudioDownloadWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    // After the view is on screen: the dialog opens over it.
    QTimer::singleShot(0, this, [this] { start(); });
}

void AudioDownloadWidget::start()
{
    const SaveDialog dialog = saveDialog() ? saveDialog() : SaveDialog(&platformSaveDialog);
    QString chosen;
    QPointer<AudioDownloadWidget> self(this);
    try {
        chosen = dialog(window(), S().downloadAction(), DialogFolder::forSaving(proposedName(QDateTime::currentDateTime())),
                        QStringLiteral("MP3 (*.mp3)"));
    } catch (...) {
        chosen.clear();  // a failing dialog counts as a cancel
    }
    DialogFolder::remember(chosen);
    if (!self) return;  // closed while the dialog was open
    if (chosen.isEmpty()) {
        finish();
        return;
    }
    const AudioDownloadBloC::SaveTarget target = AudioDownloadBloC::saveTarget(chosen);
    bloc->downloadAudio(
        target.name, target.folder, id_, kind_,
        [self](std::optional<QString> path) {
            AppToast::Options options;
            options.gravity = ToastView::Gravity::bottom;
            AppToast::showToast(path ? S().downloadSuccess() : S().downloadFailed(), options);
            if (self) self->finish();
        },
        target.extension);
}

void AudioDownloadWidget::finish()
{
    if (isVisible()) NavigationUtils::pop(this);
}

void AudioDownloadWidget::paintEvent(QPaintEvent*)
{
    // The card shows only while it has something to say: behind the save
    // dialog it would be an empty box.
    if (!saving_) return;
    QPainter p(this);
    DesktopRoundedCard::paint(p, QRectF(rect()), 16, QuorvixColorsX::colors(this).cardBackground);
}

void AudioDownloadWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && saving_) label_->setText(S().downloadingAudio() + QStringLiteral("..."));
}
