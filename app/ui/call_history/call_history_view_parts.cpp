#include "ui/call_history/call_history_view_parts.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/text/tx_text.h"
#include "utils/app_utils.h"
#include "utils/calendar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPromise>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace CallHistoryViewParts {

namespace {

DesktopGlyph cancelGlyph()
{
    return DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M5.7 5.7l12.6 12.6\"/>");
}

DesktopGlyph historyGlyph()
{
    return DesktopGlyph::fromSvgElements(WebMenuIcons::fragment(WebMenuIcon::history));
}

DesktopGlyph addPersonGlyph()
{
    return DesktopGlyph::fromSvgElements(
        "<circle cx=\"10\" cy=\"8\" r=\"4\"/><path d=\"M3 21c0-4 3.5-6 7-6s7 2 7 6\"/><path d=\"M19 8v6M16 11h6\"/>");
}

class PictureView : public QWidget {
public:
    PictureView(EmptyState::Picture picture, QSize size, QWidget* parent)
        : QWidget(parent), picture_(std::move(picture))
    {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (picture_) picture_(p, QRectF(rect()), this);
    }

private:
    EmptyState::Picture picture_;
};

}  // namespace

QList<RowMenu::Entry> menuEntries(const QList<CallRowMenuEntry>& entries)
{
    const auto& s = *CustomLocalizationsDelegate::stringsBase;
    QList<RowMenu::Entry> out;
    for (CallRowMenuEntry e : entries) {
        RowMenu::Entry entry;
        entry.id = static_cast<int>(e);
        switch (e) {
        case CallRowMenuEntry::editContact: entry.glyph = DesktopGlyph::edit(); entry.label = s.editContact(); break;
        case CallRowMenuEntry::addContact: entry.glyph = addPersonGlyph(); entry.label = s.addContact(); break;
        case CallRowMenuEntry::message: entry.glyph = DesktopGlyph::message(); entry.label = s.actionSendMessage(); break;
        case CallRowMenuEntry::unblock: entry.glyph = cancelGlyph(); entry.label = s.unblockContact(); break;
        case CallRowMenuEntry::block:
            entry.glyph = cancelGlyph();
            entry.label = s.blockContact();
            entry.destructive = true;
            break;
        case CallRowMenuEntry::history: entry.glyph = historyGlyph(); entry.label = s.history(); break;
        case CallRowMenuEntry::call: entry.glyph = DesktopGlyph::call(); entry.label = s.actionCall(); break;
        }
        out.append(entry);
    }
    return out;
}

QFuture<void> futureOf(const std::function<void(std::function<void()>)>& start)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    start([promise] {
        if (!promise->future().isFinished()) promise->finish();
    });
    return future;
}

QString secondLine(const QString& number, double seconds)
{
    const qint64 whole = seconds > 0 ? static_cast<qint64>(std::floor(seconds)) : 0;
    return AppUtils::showPhoneNumberInFormat(number) + QStringLiteral(" · ") + Calendar::secondsToDurationString(whole);
}

EmptyState::EmptyState(Picture picture, QSize pictureSize, std::function<QString()> title,
                       std::function<QString()> info, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), info_(std::move(info))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new PictureView(std::move(picture), pictureSize, this), 0, Qt::AlignHCenter);
    TXText::Style titleStyle;
    titleStyle.size = 20;
    titleStyle.alignment = Qt::AlignCenter;
    titleStyle.themeColor = &QuorvixColors::textSecondary;
    titleText_ = new TXText(QString(), titleStyle, this);
    column->addWidget(titleText_);
    if (info_) {
        TXText::Style infoStyle;
        infoStyle.alignment = Qt::AlignCenter;
        infoStyle.themeColor = &QuorvixColors::textSecondary;
        infoStyle.maxLines = 3;
        infoText_ = new TXText(QString(), infoStyle, this);
        infoText_->setMaximumWidth(420);
        // Room for the three lines it may wrap to.
        infoText_->setMinimumHeight(3 * QFontMetrics(DesktopUI::font(infoStyle.size)).height() + 4);
        column->addWidget(infoText_, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    retranslate();
}

QString EmptyState::titleText() const
{
    return titleText_->text();
}

void EmptyState::retranslate()
{
    titleText_->setText(title_ ? title_() : QString());
    if (infoText_) infoText_->setText(info_());
}

void EmptyState::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace CallHistoryViewParts
