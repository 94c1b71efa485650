/*
 * Shows a conversation as a scroll area in which row 0 is the newest message and each row is
 * placed by its distance from the bottom of the content. New items, a resize, a changed bottom
 * space and a changed style or language all end in relayout, which rebuilds the distances, the
 * scroll range, the offset and the attachment tiles in that order. Scrolling runs through
 * scrollContentsBy, which moves the tiles, repaints and reports the offset. Painting, hit testing
 * and tile placement share one conversion: viewport y is content y minus the scroll value, plus a
 * shift that pushes a short list down.
 */
#include "ui/message/conversation/message_list_view.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/media_manager/media_widget.h"
#include "ui/message/conversation/message_media_tiles.h"
#include "utils/plain_text.h"

#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QHash>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

MessageListView::MessageListView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("MessageListView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(false);
    verticalScrollBar()->setSingleStep(40);
    // A press in the list takes the focus from the composer.
    setFocusPolicy(Qt::ClickFocus);
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    // Decided once for the life of the list: a controller registered later does not turn the tiles
    // on, and the rows go on painting their attachments themselves.
    liveTiles_ = MessageMediaTiles::available();
    // The index is checked again because setItems may have shortened the list while the button was
    // held. longPressed_ is set even when nothing can be selected, so the release that follows a
    // long hold does not count as a click.
    connect(&longPress_, &QTimer::timeout, this, [this] {
        if (pressedRow_ < 0 || pressedRow_ >= items_.size()) return;
        longPressed_ = true;
        if (selectable_ && onSelect_) onSelect_(items_.at(pressedRow_));
    });
}

// Each tile set forgets its widgets first. Otherwise its destructor would detach every tile from
// the viewport and leave its deletion to the event loop.
MessageListView::~MessageListView()
{
    // The tiles go with the viewport, as its children.
    for (auto& [key, tiles] : tiles_) tiles->leaveToParent();
    for (auto& [key, tiles] : replyTiles_) tiles->leaveToParent();
}

// The offset is kept, so a list standing at its newest end stays there: when a scrollable list
// goes from 100 to 140, content and maximum both grow by 40 and the newest row rises by 40.
void MessageListView::setNewestEndSpace(int space)
{
    if (space == newestEndSpace_) return;
    newestEndSpace_ = space;
    relayout(true);
}

// The scroll bar counts from the oldest end, so the distance is turned round: a maximum of 900 and
// a value of 700 give 200.
int MessageListView::offsetFromNewest() const
{
    const QScrollBar* bar = verticalScrollBar();
    return bar->maximum() - bar->value();
}

// Out of range offsets end at the nearest end. updateRange keeps the maximum at 0 or more, which
// std::clamp needs for its upper bound.
void MessageListView::setOffsetFromNewest(int offset)
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum() - std::clamp(offset, 0, bar->maximum()));
}

int MessageListView::maximumOffset() const
{
    return verticalScrollBar()->maximum();
}

// A running jump is stopped first so that two animations do not drive the same bar. The animation
// deletes itself when it stops, and jump_, a QPointer, then becomes null. The target is the
// maximum at the moment of the call.
void MessageListView::jumpToNewest()
{
    if (jump_) jump_->stop();
    auto* animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation->setDuration(1000);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(verticalScrollBar()->value());
    animation->setEndValue(verticalScrollBar()->maximum());
    jump_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// An old measure is reused only for a row with the same id, an equal item and an unchanged
// viewport width. Rows without an id are measured again each time.
void MessageListView::setItems(const QList<MessageItem>& items)
{
    // Rows that did not change keep their measures: a page of older rows
    // measures only its own.
    std::vector<MessageRowGeometry> old = std::move(geometries_);
    QHash<QString, qsizetype> oldAt;
    // At another width oldAt stays empty, which sends every row to measure. Should an id occur
    // twice, the later index replaces the earlier one.
    if (measuredWidth_ == viewport()->width()) {
        for (qsizetype i = 0; i < items_.size() && i < qsizetype(old.size()); ++i)
            if (items_.at(i).message.id) oldAt.insert(*items_.at(i).message.id, i);
    }
    geometries_.clear();
    geometries_.reserve(size_t(items.size()));
    for (const MessageItem& item : items) {
        const auto it = item.message.id ? oldAt.constFind(*item.message.id) : oldAt.constEnd();
        // The old geometry is copied, not moved, so two new rows may take the same one; the copies
        // share their text layout.
        if (it != oldAt.constEnd() && items_.at(it.value()) == item) geometries_.push_back(old[size_t(it.value())]);
        else geometries_.push_back(MessageRowPainter::measure(item, viewport()->width(), this));
    }
    // Recorded before relayout, which would otherwise see a foreign width and throw away the
    // measures just made. items_ is replaced only now because the loop above still compares with
    // the old rows.
    measuredWidth_ = viewport()->width();
    items_ = items;
    relayout(true);
}

// The distance in fromBottom_ is that of the row's lower edge, so the height comes off as well.
// With a content of 208, a distance of 140 and a height of 60, the top is 8.
int MessageListView::rowTop(int index) const
{
    return content_ - fromBottom_[size_t(index)] - geometries_[size_t(index)].height;
}

void MessageListView::relayout(bool keepOffset)
{
    // Read before updateRange changes the maximum, from which the offset is counted.
    const int offset = offsetFromNewest();
    const int width = viewport()->width();
    // Rows measured at another width are measured again.
    if (measuredWidth_ != width) geometries_.clear();
    measuredWidth_ = width;
    geometries_.reserve(size_t(items_.size()));
    // Goes on after the rows that already have a measure: none are left to do after setItems, all
    // of them after geometries_ was cleared.
    for (qsizetype i = qsizetype(geometries_.size()); i < items_.size(); ++i)
        geometries_.push_back(MessageRowPainter::measure(items_.at(i), width, this));
    fromBottom_.assign(size_t(items_.size()), 0);
    int y = newestEndSpace_;
    // With 100 px of free space and rows of 40 and 60 px, the distances are 100 and 140, y ends at
    // 200 and content_ is 208. The last 8 px stay free above the oldest row.
    for (qsizetype i = 0; i < items_.size(); ++i) {
        fromBottom_[size_t(i)] = y;
        y += geometries_[size_t(i)].height;
    }
    content_ = y + 8;
    // The range comes first because setOffsetFromNewest clamps to it, and the tiles come after the
    // offset because their places depend on the scroll value.
    updateRange();
    if (keepOffset) setOffsetFromNewest(offset);
    syncTiles();
    viewport()->update();
}

void MessageListView::updateRange()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    // A smaller range can pull the value in. With signals on, that would run the scroll handler
    // before relayout has restored the offset; relayout places the tiles and repaints by itself
    // afterwards.
    const QSignalBlocker quiet(bar);
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, content_ - page));
}

// A change of height alone measures no row again; it only renews the range, the offset and the
// tiles.
void MessageListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout(true);
}

// The deltas are not used: tiles are placed from the current scroll value and the whole viewport
// is repainted, since the background moves too.
void MessageListView::scrollContentsBy(int, int)
{
    syncTiles();
    viewport()->update();
    const int offset = offsetFromNewest();
    // Repaints at an unchanged offset are not reported. The start value of -1 is no possible
    // offset, so the first one gets through.
    if (offset != lastReported_) {
        lastReported_ = offset;
        if (onScrolled_) onScrolled_(offset);
    }
    // A list that fits its view has a maximum of 0 and never reports its oldest end. The action
    // can run again on each scroll that ends there, so it has to bear repeated calls.
    if (maximumOffset() > 0 && offset >= maximumOffset() && onOldestReached_) onOldestReached_();
}

QRect MessageListView::rowRect(int index) const
{
    if (index < 0 || index >= items_.size()) return {};
    const int page = viewport()->height();
    // A list shorter than its view stands at the bottom.
    const int shift = std::max(0, page - content_);
    // With a content of 208 in a view 600 high the shift is 392, so a newest row of 40 px at
    // content y 68 lies from 460 to 500, leaving the 100 px below it.
    const int top = rowTop(index) - verticalScrollBar()->value() + shift;
    return QRect(0, top, viewport()->width(), geometries_[size_t(index)].height);
}

// The index is not checked. The reference holds only until the rows are next measured or replaced.
const MessageRowGeometry& MessageListView::geometryOf(int index) const
{
    return geometries_[size_t(index)];
}

int MessageListView::rowAt(const QPoint& pos) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (rowRect(i).contains(pos)) return i;
    return -1;
}

QString MessageListView::toolTipAt(const QPoint& pos) const
{
    const int row = rowAt(pos);
    if (row < 0 || items_.at(row).sendError.isEmpty()) return QString();
    // Bubble rectangles are relative to their row, so they are moved by the row's top before a
    // viewport position is tested against them.
    if (!geometries_[size_t(row)].bubble.translated(0, rowRect(row).top()).contains(pos)) return QString();
    return MessageRowPainter::noticeOf(items_.at(row));
}

bool MessageListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        // An empty tip also hides one still showing from a place the pointer has left.
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), PlainText::toolTip(tip), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void MessageListView::paintBackground(QPainter& p)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    p.fillRect(viewport()->rect(), c.chatBackground);
    // The tinted pattern is kept between paints and made again only after a change of tint or
    // after changeEvent dropped it.
    if (pattern_.isNull() || patternTint_ != c.chatPatternTint) {
        QImage image(QStringLiteral(":/assets/images/chat_background.png"));
        if (!image.isNull()) {
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter tint(&image);
            // SourceIn keeps the picture's transparency and replaces its colour with the tint,
            // which is why the image first gets a format with an alpha channel.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(image.rect(), c.chatPatternTint);
            tint.end();
            pattern_ = QPixmap::fromImage(image);
        }
        patternTint_ = c.chatPatternTint;
    }
    // The pattern moves with the list, as if drawn behind the rows.
    if (!pattern_.isNull()) {
        p.save();
        p.setOpacity(0.6);
        // The remainder keeps the start inside one tile: a value of 1300 with a pattern 500 high
        // starts at 300.
        p.drawTiledPixmap(viewport()->rect(), pattern_, QPoint(0, verticalScrollBar()->value() % pattern_.height()));
        p.restore();
    }
}

void MessageListView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    paintBackground(p);
    if (items_.isEmpty()) return;
    const QRect clip = event->rect();
    const int page = viewport()->height();
    const int shift = std::max(0, page - content_);
    const int value = verticalScrollBar()->value();
    // QRect::bottom() is the last pixel inside, while rowsBetween takes the edge after it.
    const auto [first, last] = rowsBetween(clip.top(), clip.bottom() + 1);
    for (qsizetype i = first; i < last; ++i) {
        const int top = rowTop(int(i)) - value + shift;
        // Attachments are painted only when no live tiles stand over the row.
        MessageRowPainter::paint(p, items_.at(i), geometries_[size_t(i)], top, this, !liveTiles_);
    }
}

std::pair<qsizetype, qsizetype> MessageListView::rowsBetween(int top, int bottom) const
{
    // Without a distance for each row there is nothing to search, so no rows are given.
    if (items_.isEmpty() || fromBottom_.size() != size_t(items_.size())) return {0, 0};
    const int page = viewport()->height();
    const int shift = std::max(0, page - content_);
    const int value = verticalScrollBar()->value();
    // Rows grow upwards from the newest end: the distances from the
    // content's bottom are ascending, and a binary search finds both ends.
    const int bandBottom = content_ - (value - shift + bottom);
    const int bandTop = content_ - (value - shift + top);
    const auto begin = fromBottom_.begin();
    // The step back takes in the row that begins below the band but reaches into it. For distances
    // 100, 140, 200 and 300 and a band from 150 to 250, the searches give 2 and 3, so rows 1 and 2
    // are returned.
    const qsizetype first = std::max<qsizetype>(0, (std::upper_bound(begin, fromBottom_.end(), bandBottom) - begin) - 1);
    const qsizetype last = std::upper_bound(begin, fromBottom_.end(), bandTop) - begin;
    return {first, std::max(first, last)};
}

// The "#" key follows the position, not the message. When rows shift, another message may come
// under it, and syncTileSet then relies on fits to tell them apart.
QString MessageListView::rowKey(qsizetype index) const
{
    const std::optional<QString>& id = items_.at(index).message.id;
    return id && !id->isEmpty() ? *id : QStringLiteral("#%1").arg(index);
}

void MessageListView::syncTiles()
{
    if (!liveTiles_) return;
    const int page = viewport()->height();
    const auto [first, last] = rowsBetween(-page / 2, page + page / 2);
    // Only the cells of those rows in the same band get a tile: a message
    // with thousands of attachments makes the few near the view.
    const QRect reach(0, -page / 2, viewport()->width(), 2 * page);
    // The accessors hand out pointers and references into items_ and geometries_. The written
    // return type of the second is needed: without it the lambda would return a copy and the
    // reference would dangle.
    syncTileSet(tiles_, first, last, reach, [](const Message& m) { return m.medias ? &*m.medias : nullptr; },
                [](const MessageRowGeometry& g) -> const QList<QRect>& { return g.medias; });
    // The attachments of the messages answered, each a tile of its own.
    syncTileSet(
        replyTiles_, first, last, reach,
        [](const Message& m) -> const QList<Media>* {
            return m.messageReply && m.messageReply->medias ? &*m.messageReply->medias : nullptr;
        },
        [](const MessageRowGeometry& g) -> const QList<QRect>& { return g.replyMedias; });
}

// Tiles still wanted move from `tiles` to `kept`; those left behind are destroyed by the final
// assignment, which drops their widgets.
void MessageListView::syncTileSet(TileMap& tiles, qsizetype first, qsizetype last, const QRect& reach,
                                  const std::function<const QList<Media>*(const Message&)>& mediasOf,
                                  const std::function<const QList<QRect>&(const MessageRowGeometry&)>& cellsOf)
{
    TileMap kept;
    for (qsizetype i = first; i < last; ++i) {
        const QList<Media>* medias = mediasOf(items_.at(i).message);
        if (!medias || medias->isEmpty()) continue;
        const QString key = rowKey(i);
        // Rows with the same id share a key, and the newer one, met first, gets the tiles.
        if (kept.count(key)) continue;
        const QList<QRect>& cells = cellsOf(geometries_[size_t(i)]);
        const int top = rowRect(int(i)).top();
        std::unique_ptr<MessageMediaTiles> row;
        const auto it = tiles.find(key);
        // fits compares attachments and cell sizes but not positions, so a row that merely moved
        // keeps its widgets and their state.
        if (it != tiles.end() && it->second->fits(*medias, cells)) {
            row = std::move(it->second);
            tiles.erase(it);
            row->place(cells, top, reach);
        } else {
            // The constructor places its cells without a shift, so they must already be in
            // viewport coordinates; place above gets the shift as an argument.
            QList<QRect> placed = cells;
            for (QRect& cell : placed) cell.translate(0, top);
            row = std::make_unique<MessageMediaTiles>(*medias, placed, viewport(), reach);
        }
        kept.emplace(key, std::move(row));
    }
    // What is left went out of reach.
    tiles = std::move(kept);
}

// The widgets stay owned by the list, and a later scroll or relayout may drop them.
std::vector<MediaWidget*> MessageListView::replyTilesOf(int index) const
{
    if (index < 0 || index >= items_.size()) return {};
    const auto it = replyTiles_.find(rowKey(index));
    return it == replyTiles_.end() ? std::vector<MediaWidget*>() : it->second->widgets();
}

std::vector<MediaWidget*> MessageListView::mediaTilesOf(int index) const
{
    if (index < 0 || index >= items_.size()) return {};
    const auto it = tiles_.find(rowKey(index));
    return it == tiles_.end() ? std::vector<MediaWidget*>() : it->second->widgets();
}

// Sums tiles_ alone; the tiles of answered messages are kept in replyTiles_.
int MessageListView::mediaTileCount() const
{
    int count = 0;
    for (const auto& [key, tiles] : tiles_) count += int(tiles->widgets().size());
    return count;
}

void MessageListView::mousePressEvent(QMouseEvent* event)
{
    longPressed_ = false;
    // Another button pressed during a hold also clears the row, and the timer then finds -1 and
    // does nothing.
    pressedRow_ = -1;
    if (event->button() == Qt::LeftButton) {
        const int row = rowAt(event->position().toPoint());
        if (row >= 0) {
            const QRect r = rowRect(row);
            const QRect bubble = geometries_[size_t(row)].bubble.translated(0, r.top());
            if (bubble.contains(event->position().toPoint())) {
                pressedRow_ = row;
                pressPos_ = event->position().toPoint();
                longPress_.start();
            }
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void MessageListView::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the sum of both axes: 5 across and 4 down make 9 and end the hold. The row
    // stays pressed, so a release on its link still counts.
    if (pressedRow_ >= 0 && (event->position().toPoint() - pressPos_).manhattanLength() > 8) longPress_.stop();
    QAbstractScrollArea::mouseMoveEvent(event);
}

void MessageListView::mouseReleaseEvent(QMouseEvent* event)
{
    longPress_.stop();
    const int row = pressedRow_;
    pressedRow_ = -1;
    // The link is tested where the button is released, however far the pointer moved, while a
    // styled piece needs a release within 8 px of the press. After a long press neither is tried.
    if (!longPressed_ && row >= 0 && row < items_.size() && event->button() == Qt::LeftButton) {
        const QRect r = rowRect(row);
        const QRect link = geometries_[size_t(row)].link.translated(0, r.top());
        const Message& m = items_.at(row).message;
        const QPoint pos = event->position().toPoint();
        ParsedTextSpan span;
        if (!link.isNull() && link.contains(pos) && m.mPermalinkUrl && onLink_)
            onLink_(*m.mPermalinkUrl);
        else if (onEntity_ && (pos - pressPos_).manhattanLength() <= 8
                 && MessageRowPainter::tappableAt(geometries_[size_t(row)], pos - QPoint(0, r.top()), span))
            onEntity_(span);
    }
    longPressed_ = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void MessageListView::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = rowAt(event->pos());
    if (row < 0 || !selectable_ || !onSelect_) return;
    const QRect bubble = geometries_[size_t(row)].bubble.translated(0, rowRect(row).top());
    if (!bubble.contains(event->pos())) return;
    event->accept();
    onSelect_(items_.at(row));
}

void MessageListView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange) {
        // Emptied even though the width is the same, because labels, fonts and the colours stored
        // in the text layouts belong to the measured rows.
        geometries_.clear();
        pattern_ = QPixmap();
        relayout(true);
    }
}
