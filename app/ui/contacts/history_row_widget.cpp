#include "ui/contacts/history_row_widget.h"

#include "domain/models/history_call_model.h"
#include "domain/models/history_message_model.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/audio/audio_download_widget.h"
#include "ui/base/audio/audio_player_widget.h"
#include "ui/base/desktop/desktop_format.h"
#include "ui/base/text/tx_text.h"
#include "ui/call_history/call_direction_icon.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/contacts/contact_glyphs.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TXText* text(const QString& value, qreal size, int weight, std::optional<QuorvixColors::Slot> slot, QWidget* parent,
             Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, bool tabular = false)
{
    TXText::Style style;
    style.size = size;
    style.weight = weight;
    style.themeColor = slot;
    style.alignment = alignment;
    style.tabularFigures = tabular;
    style.maxLines = 1;
    return new TXText(value, style, parent);
}

// The message bubble of a message row.
class BubbleIcon : public QWidget {
public:
    explicit BubbleIcon(QWidget* parent) : QWidget(parent) { setFixedSize(26, 26); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        DesktopGlyph::message().paint(p, QRectF(4, 4, 18, 18), QuorvixColorsX::colors(this).primary);
    }
};

}  // namespace

HistoryRowWidget::HistoryRowWidget(const HistoryUIModel& row, std::function<void(int)> onTap, QWidget* parent,
                                   const QString& who)
    : QWidget(parent), row_(row), line_(HistoryRowText::of(*row.history)), onTap_(std::move(onTap)), who_(who)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    // Expanded: a card 1 px from the list's sides with 15 px above and below.
    column->setContentsMargins(row_.expanded ? 1 : 0, row_.expanded ? 15 : 3, row_.expanded ? 1 : 0,
                               row_.expanded ? 15 : 3);
    column->setSpacing(0);
    column->addWidget(basicLine());
    if (row_.expanded) {
        if (QWidget* extra = extraPart()) {
            hasExtra_ = true;
            column->addWidget(extra);
        }
    }
}

QWidget* HistoryRowWidget::basicLine()
{
    auto* line = new QWidget(this);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(14, 6, 14, 6);
    row->setSpacing(0);
    if (line_.icon == HistoryRowText::Icon::callDirection) {
        auto* icon = new CallDirectionIcon(line_.direction, 20, line);
        icon->setFixedSize(26, 26);
        row->addWidget(icon);
    } else if (line_.icon == HistoryRowText::Icon::message) {
        row->addWidget(new BubbleIcon(line));
    } else {
        return line;
    }
    row->addSpacing(11);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    texts->addWidget(text(line_.title, 13, 500, std::nullopt, line));
    if (!line_.subtitle.isEmpty())
        texts->addWidget(text(line_.subtitle, 12, 400, &QuorvixColors::textSecondary, line,
                              Qt::AlignLeft | Qt::AlignVCenter, true));
    row->addLayout(texts, 1);
    row->addSpacing(8);
    auto* right = new QVBoxLayout();
    right->setSpacing(1);
    if (row_.history->date)
        right->addWidget(text(desktopRelativeDate(this, *row_.history->date), 12, 400, &QuorvixColors::textSecondary,
                              line, Qt::AlignRight | Qt::AlignVCenter, true));
    if (line_.extraLabel)
        right->addWidget(text(*line_.extraLabel, 11, 400, &QuorvixColors::error, line, Qt::AlignRight | Qt::AlignVCenter));
    row->addLayout(right);
    return line;
}

QWidget* HistoryRowWidget::extraPart()
{
    const HistoryModel& entry = *row_.history;
    const QuorvixColors& colors = QuorvixColorsX::colors(this);
    auto divider = [&](QWidget* parent) {
        auto* line = new QFrame(parent);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(colors.divider.name()));
        return line;
    };
    if (entry.kind() == HistoryModel::Kind::call) {
        const auto& call = static_cast<const HistoryCallModel&>(entry);
        if (!call.callRecordPath) return nullptr;
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 10, 0, 0);
        column->setSpacing(10);
        column->addWidget(divider(box));
        auto* buttons = new QHBoxLayout();
        play_ = new QToolButton(box);
        play_->setIcon(ContactGlyphs::menuIcon(WebMenuIcon::play, colors.primary, 20));
        play_->setIconSize(QSize(20, 20));
        play_->setAutoRaise(true);
        save_ = new QToolButton(box);
        save_->setIcon(ContactGlyphs::menuIcon(WebMenuIcon::download, colors.primary, 20));
        save_->setIconSize(QSize(20, 20));
        save_->setAutoRaise(true);
        buttons->addStretch(1);
        buttons->addWidget(play_);
        buttons->addStretch(1);
        buttons->addWidget(save_);
        buttons->addStretch(1);
        column->addLayout(buttons);
        const QString id = recordingId(entry);
        const double seconds = call.callDuration;
        QPointer<HistoryRowWidget> self(this);
        connect(play_, &QToolButton::clicked, this, [self, id, seconds] {
            if (self) AudioPlayerWidget::showSheet(self, QStringLiteral("CALL"), id, seconds, self->who_);
        });
        connect(save_, &QToolButton::clicked, this, [self, id] {
            if (!self) return;
            showQModalBottomSheet2(
                self, [id] { return new AudioDownloadWidget(QStringLiteral("CALL"), id); }, QColor(Qt::transparent));
        });
        return box;
    }
    if (entry.kind() == HistoryModel::Kind::message) {
        const auto& message = static_cast<const HistoryMessageModel&>(entry);
        if (!message.messageText) return nullptr;
        auto* box = new QWidget(this);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(14, 10, 14, 0);
        column->setSpacing(0);
        column->addWidget(divider(box));
        column->addSpacing(10);
        TXText::Style body;
        body.size = 14;
        auto* textView = new TXText(*message.messageText, body, box);
        column->addWidget(textView);
        column->addSpacing(5);
        column->addWidget(text(message.userEmail.value_or(QString()), 12, 400, std::nullopt, box,
                               Qt::AlignRight | Qt::AlignVCenter));
        column->addWidget(text(message.userName.value_or(QString()) + QLatin1Char(' ') +
                                   message.userLastname.value_or(QString()),
                               12, 400, std::nullopt, box, Qt::AlignRight | Qt::AlignVCenter));
        return box;
    }
    return nullptr;
}

QString HistoryRowWidget::recordingId(const HistoryModel& entry)
{
    if (entry.uuid) return *entry.uuid;
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

void HistoryRowWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_(row_.index);
}

void HistoryRowWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QuorvixColors& colors = QuorvixColorsX::colors(this);
    if (row_.expanded) {
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(1, 4, -1, -4), 12, 12);
        QColor fill = colors.primary;
        fill.setAlphaF(0.08);
        p.fillPath(card, fill);
        return;
    }
    if (underMouse()) {
        QColor hover = colors.primary;
        hover.setAlphaF(0.05);
        p.fillRect(rect(), hover);
    }
    p.setPen(QPen(colors.divider, 1));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}
