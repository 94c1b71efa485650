#include "ui/base/audio/audio_player_widget.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/audio/audio_player_glyphs.h"
#include "ui/base/desktop/desktop_button_base.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_rounded_card.h"
#include "ui/base/list/circular_progress.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/common/navigation/navigation_utils.h"
#include "utils/calendar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kRadius = 16;

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// A round button with one glyph: filled in the primary colour, or a plain
// glyph that a hover tints.
class RoundGlyphButton : public DesktopButtonBase {
public:
    RoundGlyphButton(DesktopGlyph glyph, int size, bool filled, Action action, QWidget* parent)
        : DesktopButtonBase(std::move(action), parent), glyph_(std::move(glyph)), filled_(filled)
    {
        setFixedSize(size, size);
    }
    void setGlyph(DesktopGlyph glyph)
    {
        glyph_ = std::move(glyph);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QuorvixColors& c = QuorvixColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor glyphColor = c.textSecondary;
        if (filled_) {
            p.setPen(Qt::NoPen);
            QColor fill = c.primary;
            if (!isEnabled()) fill.setAlphaF(0.4);
            else if (hovered()) fill = fill.darker(110);
            p.setBrush(fill);
            p.drawEllipse(box);
            glyphColor = Qt::white;
        } else if (hovered() && isEnabled()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(c.border, 0.5));
            p.drawEllipse(box);
            glyphColor = c.textPrimary;
        }
        if (!isEnabled()) glyphColor = c.textDisabled;
        const qreal g = width() * (filled_ ? 0.5 : 0.62);
        glyph_.paint(p, QRectF((width() - g) / 2, (height() - g) / 2, g, g), glyphColor);
    }

private:
    static QColor withAlpha(QColor color, qreal a)
    {
        color.setAlphaF(a);
        return color;
    }
    DesktopGlyph glyph_;
    bool filled_;
};

// The kind's icon in a tinted circle.
class KindIcon : public QWidget {
public:
    KindIcon(DesktopGlyph glyph, QWidget* parent) : QWidget(parent), glyph_(std::move(glyph)) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QuorvixColors& c = QuorvixColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.primaryTint);
        p.drawEllipse(QRectF(rect()));
        glyph_.paint(p, QRectF(10, 10, 20, 20), c.primary);
    }

private:
    DesktopGlyph glyph_;
};

TXText* text(qreal size, int weight, QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    TXText::Style style;
    style.size = size;
    style.weight = weight;
    style.maxLines = 1;
    style.alignment = alignment;
    return new TXText(QString(), style, parent);
}

QString clock(double seconds)
{
    return Calendar::secondsToDurationStringPlayFormat(static_cast<qint64>(std::trunc(seconds)));
}

} // namespace

AudioPlayerWidget::AudioPlayerWidget(const QString& kind, const QString& id, double seconds, const QString& who,
                                     QWidget* parent)
    : QWidget(parent), StateWithBloC<AudioPlayerBloC>("AudioPlayerWidget"), kind_(kind)
{
    setMaximumWidth(kMaxWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 12, 16);
    column->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    const bool voice = kind == QLatin1String(AudioPlayerBloC::kVoice);
    header->addWidget(new KindIcon(voice ? AudioPlayerGlyphs::microphone() : AudioPlayerGlyphs::phoneInTalk(), this));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    title_ = text(15, 600, this);
    who_ = text(13, 500, this);
    who_->setText(who);
    who_->setVisible(!who.isEmpty());
    subtitle_ = text(12, 400, this);
    titles->addWidget(title_);
    titles->addWidget(who_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    header->addWidget(new RoundGlyphButton(DesktopGlyph::close(), 32, false, [this] { NavigationUtils::pop(this); }, this),
                      0, Qt::AlignTop);
    column->addLayout(header);

    body_ = new QStackedLayout();

    // While the audio is fetched.
    loadingPane_ = new QWidget(this);
    auto* loading = new QHBoxLayout(loadingPane_);
    loading->setContentsMargins(0, 8, 0, 8);
    loading->setSpacing(12);
    loading->addStretch();
    loading->addWidget(new CircularProgress(22, 2.5, [this] { return QuorvixColorsX::colors(this).primary; }, loadingPane_));
    loadingText_ = text(13, 400, loadingPane_);
    loading->addWidget(loadingText_);
    loading->addStretch();
    body_->addWidget(loadingPane_);

    // When the audio cannot be fetched or played.
    errorPane_ = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(errorPane_);
    errorColumn->setContentsMargins(0, 4, 0, 4);
    errorLabel_ = noticeText(errorPane_);
    errorColumn->addWidget(errorLabel_);
    body_->addWidget(errorPane_);

    // The player.
    playerPane_ = new QWidget(this);
    auto* player = new QVBoxLayout(playerPane_);
    player->setContentsMargins(0, 0, 0, 0);
    player->setSpacing(4);
    slider_ = new QSlider(Qt::Horizontal, playerPane_);
    slider_->setRange(0, 100);
    slider_->setCursor(Qt::PointingHandCursor);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!updatingSlider_) bloc->seekLocal(value);
    });
    player->addWidget(slider_);
    auto* times = new QHBoxLayout();
    position_ = text(12, 400, playerPane_);
    remaining_ = text(12, 400, playerPane_, Qt::AlignRight | Qt::AlignVCenter);
    times->addWidget(position_);
    times->addStretch();
    times->addWidget(remaining_);
    player->addLayout(times);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(20);
    buttons->addStretch();
    buttons->addWidget(new RoundGlyphButton(AudioPlayerGlyphs::back15(), 40, false, [this] { pressBack(); }, playerPane_));
    auto* playPause = new RoundGlyphButton(AudioPlayerGlyphs::play(), 52, true, [this] { pressPlayPause(); }, playerPane_);
    playPause_ = playPause;
    buttons->addWidget(playPause);
    buttons->addWidget(new RoundGlyphButton(AudioPlayerGlyphs::forward15(), 40, false, [this] { pressForward(); }, playerPane_));
    buttons->addStretch();
    player->addLayout(buttons);
    body_->addWidget(playerPane_);
    column->addLayout(body_);
    // Why the recording cannot be played, in its own line under the
    // controls; the card grows to hold it.
    playbackError_ = noticeText(this);
    playbackError_->hide();
    column->addWidget(playbackError_);

    loadingSub_ = bloc->isLoadingStream().listen([this](bool loading) {
        loading_ = loading;
        render();
    });
    metaSub_ = bloc->audioMetaDataStream().listen([this](const AudioMetaData& meta) {
        meta_ = meta;
        render();
    });
    errorSub_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        error_ = message && !message->isEmpty() ? message : std::nullopt;
        render();
    });
    // Loading until the first value arrives.
    loading_ = true;
    retranslate();
    render();
    bloc->downloadAndPrepareAudioPlayer(kind, id, seconds);
}

AudioPlayerWidget::~AudioPlayerWidget()
{
    loadingSub_.cancel();
    metaSub_.cancel();
    errorSub_.cancel();
}

void AudioPlayerWidget::showSheet(QWidget* context, const QString& kind, const QString& id, double seconds,
                                  const QString& who)
{
    showQModalBottomSheet2(
        context,
        [kind, id, seconds, who]() -> QWidget* {
            auto* holder = new QWidget();
            auto* layout = new QHBoxLayout(holder);
            layout->setContentsMargins(20, 20, 20, 20);
            layout->addWidget(new AudioPlayerWidget(kind, id, seconds, who, holder), 0, Qt::AlignCenter);
            return holder;
        },
        QColor(Qt::transparent));
}

void AudioPlayerWidget::retranslate()
{
    const bool voice = kind_ == QLatin1String(AudioPlayerBloC::kVoice);
    title_->setText(voice ? S().audioVoiceMessage() : S().audioCallRecording());
    loadingText_->setText(S().downloadingAudio());
}

void AudioPlayerWidget::render()
{
    const bool playing = meta_.status == QLatin1String(AudioMetaData::kPlay);
    if (loading_) {
        subtitle_->setText(QString());
        body_->setCurrentWidget(loadingPane_);
        playbackError_->hide();
        return;
    }
    // Nothing to play and a reason: the reason instead of an empty player.
    const bool unusable = bloc->localPath().isEmpty();
    if (error_ && unusable) {
        subtitle_->setText(QString());
        errorLabel_->setText(*error_);
        body_->setCurrentWidget(errorPane_);
        playbackError_->hide();
        return;
    }
    subtitle_->setText(playing ? S().audioPlaying() : clock(meta_.total));
    body_->setCurrentWidget(playerPane_);

    double progress = meta_.progress;
    if (!(progress >= 0 && progress <= 100)) progress = 0;  // also not a number
    updatingSlider_ = true;
    slider_->setValue(static_cast<int>(std::lround(progress)));
    updatingSlider_ = false;

    const double total = std::max(0.0, meta_.total);
    const double position = static_cast<double>(meta_.positionMs / 1000);
    position_->setText(clock(position));
    remaining_->setText(QLatin1Char('-') + clock(std::clamp(total - position, 0.0, total)));
    static_cast<RoundGlyphButton*>(playPause_)->setGlyph(playing ? AudioPlayerGlyphs::pause() : AudioPlayerGlyphs::play());

    // A playback error while the file is there: shown under the player.
    playbackError_->setText(error_.value_or(QString()));
    playbackError_->setVisible(error_.has_value());
}

bool AudioPlayerWidget::isPlaying() const
{
    return meta_.status == QLatin1String(AudioMetaData::kPlay);
}

QRect AudioPlayerWidget::noticeGeometry() const
{
    return playbackError_->geometry();
}

QRect AudioPlayerWidget::controlsGeometry() const
{
    return playerPane_->geometry();
}

QString AudioPlayerWidget::whoText() const
{
    return who_->isVisibleTo(this) ? who_->text() : QString();
}

TXText* AudioPlayerWidget::noticeText(QWidget* parent)
{
    TXText::Style style;
    style.size = 13;
    style.maxLines = 4;
    style.alignment = Qt::AlignCenter;
    style.color = QuorvixColorsX::colors(this).error;
    return new TXText(QString(), style, parent);
}

void AudioPlayerWidget::restyle()
{
    for (TXText* notice : {errorLabel_, playbackError_}) {
        TXText::Style style = notice->style();
        style.color = QuorvixColorsX::colors(this).error;
        notice->setStyle(style);
    }
}

void AudioPlayerWidget::pressPlayPause()
{
    if (meta_.status == QLatin1String(AudioMetaData::kPlay)) bloc->pauseLocal();
    else bloc->playLocal();
}

void AudioPlayerWidget::pressBack()
{
    bloc->skip(-AudioPlayerBloC::kSkipSeconds);
}

void AudioPlayerWidget::pressForward()
{
    bloc->skip(AudioPlayerBloC::kSkipSeconds);
}

void AudioPlayerWidget::moveSlider(int percent)
{
    slider_->setValue(percent);
}

QString AudioPlayerWidget::titleText() const
{
    return title_->text();
}

QString AudioPlayerWidget::subtitleText() const
{
    return subtitle_->text();
}

QString AudioPlayerWidget::positionText() const
{
    return position_->text();
}

QString AudioPlayerWidget::remainingText() const
{
    return remaining_->text();
}

QString AudioPlayerWidget::errorText() const
{
    if (body_->currentWidget() == errorPane_) return errorLabel_->text();
    return playbackError_->isVisibleTo(this) ? playbackError_->text() : QString();
}

bool AudioPlayerWidget::isShowingPlayer() const
{
    return body_->currentWidget() == playerPane_;
}

bool AudioPlayerWidget::isShowingProgress() const
{
    return body_->currentWidget() == loadingPane_;
}

int AudioPlayerWidget::sliderValue() const
{
    return slider_->value();
}

void AudioPlayerWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DesktopRoundedCard::paint(p, QRectF(rect()), kRadius, QuorvixColorsX::colors(this).cardBackground);
}

void AudioPlayerWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        render();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        restyle();
    }
}
