#include "ui/message/conversation/sms_parsed_text_widget.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/message/conversation/entity_detector.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

const StringsBase& textStrings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

SmsParsedTextWidget::SmsParsedTextWidget(const QString& text, NumberAction onCall, NumberAction onMessage,
                                         const QString& conversationNumber, bool selectable, QWidget* parent)
    : QWidget(parent),
      text_(text),
      actions_(this, std::move(onCall), std::move(onMessage), conversationNumber),
      selectable_(selectable)
{
    setObjectName(QStringLiteral("SmsParsedTextWidget"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (selectable_) setFocusPolicy(Qt::ClickFocus);
    rebuild();
}

SmsParsedTextWidget::~SmsParsedTextWidget()
{
    disposeRecognizers();
}

void SmsParsedTextWidget::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    clearSelection();
    rebuild();
}

void SmsParsedTextWidget::rebuild()
{
    layout_.setSpans(buildSpans(text_));
    updateGeometry();
    update();
}

QList<Entity> SmsParsedTextWidget::detectEntities(const QString& text)
{
    return EntityDetector::detectEntities(text);
}

QList<ParsedTextSpan> SmsParsedTextWidget::buildSpans(const QString& text)
{
    disposeRecognizers();
    QList<ParsedTextSpan> spans = ParsedTextSpan::fromEntities(text, detectEntities(text));
    for (int i = 0; i < spans.size(); ++i) {
        const ParsedTextSpan& span = spans.at(i);
        if (span.style == ParsedTextSpan::Style::tappable) recognizers_.append({span.type, span.text, i});
    }
    return spans;
}

void SmsParsedTextWidget::disposeRecognizers()
{
    recognizers_.clear();
    pressRecognizer_ = -1;
}

bool SmsParsedTextWidget::isSameNumber(const QString& a, const QString& b)
{
    return EntityActions::isSameNumber(a, b);
}

QList<SheetAction> SmsParsedTextWidget::entityActions(EntityType type, const QString& trimmed)
{
    return actions_.entityActions(type, trimmed);
}

void SmsParsedTextWidget::showEntityActions(EntityType type, const QString& text)
{
    actions_.showEntityActions(type, text);
}

void SmsParsedTextWidget::openLink(const QString& text)
{
    actions_.openLink(text);
}

void SmsParsedTextWidget::copyText(const QString& text)
{
    EntityActions::copyText(text);
}

ParsedTextLayout& SmsParsedTextWidget::layoutAt(int width) const
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    layout_.setColors({c.textPrimary, c.textHeading, c.primary});
    layout_.layoutAt(width);
    return layout_;
}

const ParsedTextLayout& SmsParsedTextWidget::textLayout() const
{
    return layoutAt(width());
}

int SmsParsedTextWidget::idealWidth(int maxWidth) const
{
    return std::min(maxWidth, int(std::ceil(layoutAt(maxWidth).naturalWidth())));
}

int SmsParsedTextWidget::heightForWidth(int width) const
{
    return int(std::ceil(layoutAt(width).height()));
}

QSize SmsParsedTextWidget::sizeHint() const
{
    const int w = idealWidth(QWIDGETSIZE_MAX / 4);
    return QSize(w, heightForWidth(std::max(w, 1)));
}

QSize SmsParsedTextWidget::minimumSizeHint() const
{
    return QSize(0, int(std::ceil(ParsedTextLayout::lineBox())));
}

void SmsParsedTextWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const ParsedTextLayout& l = layoutAt(width());
    QColor selection = QuorvixColorsX::colors(this).primary;
    selection.setAlphaF(0.25);
    l.draw(p, QPointF(0, 0), selectionStart_, selectionEnd_, selection);
}

void SmsParsedTextWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

int SmsParsedTextWidget::recognizerAt(const QPoint& pos) const
{
    const int span = layoutAt(width()).spanAt(QPointF(pos));
    if (span < 0) return -1;
    for (int i = 0; i < recognizers_.size(); ++i)
        if (recognizers_.at(i).span == span) return i;
    return -1;
}

QPoint SmsParsedTextWidget::recognizerPoint(int index) const
{
    if (index < 0 || index >= recognizers_.size()) return {};
    const QList<QRectF> rects = layoutAt(width()).spanRects(recognizers_.at(index).span);
    if (rects.isEmpty()) return {};
    return rects.first().center().toPoint();
}

QString SmsParsedTextWidget::selectedText() const
{
    const int from = std::min(selectionStart_, selectionEnd_);
    const int to = std::max(selectionStart_, selectionEnd_);
    return layout_.text().mid(from, to - from);
}

void SmsParsedTextWidget::selectAll()
{
    if (!selectable_) return;
    selectionStart_ = 0;
    selectionEnd_ = int(layout_.text().size());
    update();
}

void SmsParsedTextWidget::clearSelection()
{
    selectionStart_ = selectionEnd_ = 0;
    update();
}

void SmsParsedTextWidget::updateCursor(const QPoint& pos)
{
    if (recognizerAt(pos) >= 0) setCursor(Qt::PointingHandCursor);
    else if (selectable_) setCursor(Qt::IBeamCursor);
    else unsetCursor();
}

void SmsParsedTextWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressPos_ = event->position().toPoint();
    pressRecognizer_ = recognizerAt(pressPos_);
    if (selectable_) {
        selecting_ = true;
        selectionStart_ = selectionEnd_ = layoutAt(width()).offsetAt(event->position());
        update();
    }
}

void SmsParsedTextWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (selecting_ && (event->buttons() & Qt::LeftButton)) {
        selectionEnd_ = layoutAt(width()).offsetAt(event->position());
        update();
    }
    updateCursor(pos);
}

void SmsParsedTextWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    selecting_ = false;
    const QPoint pos = event->position().toPoint();
    const int pressed = pressRecognizer_;
    pressRecognizer_ = -1;
    const bool moved = (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance();
    if (moved || pressed < 0 || recognizerAt(pos) != pressed) return;
    // A tap: the piece's sheet, and no selection left behind.
    clearSelection();
    const TapRecognizer recognizer = recognizers_.at(pressed);
    showEntityActions(recognizer.type, recognizer.text);
}

void SmsParsedTextWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!selectable_ || event->button() != Qt::LeftButton) return;
    // The word under the pointer.
    const QString& shown = layout_.text();
    const int at = layoutAt(width()).offsetAt(event->position());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, shown);
    finder.setPosition(at);
    int start = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                    ? at
                    : int(finder.toPreviousBoundary());
    finder.setPosition(at);
    int end = int(finder.toNextBoundary());
    if (start < 0) start = 0;
    if (end < 0) end = int(shown.size());
    selectionStart_ = start;
    selectionEnd_ = end;
    update();
}

void SmsParsedTextWidget::keyPressEvent(QKeyEvent* event)
{
    if (selectable_ && event->matches(QKeySequence::Copy)) {
        const QString selected = selectedText();
        if (!selected.isEmpty())
            if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(selected);
        return;
    }
    if (selectable_ && event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SmsParsedTextWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (!selectable_) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    QAction* copy = menu.addAction(textStrings().copyAction());
    copy->setEnabled(!selectedText().isEmpty());
    QAction* all = menu.addAction(textStrings().selectAllAction());
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copy) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(selectedText());
    } else if (chosen == all) {
        selectAll();
    }
}

void SmsParsedTextWidget::leaveEvent(QEvent* event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}
