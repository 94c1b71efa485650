#pragma once

#include "ui/message/conversation/message_item.h"
#include "ui/message/conversation/message_row_painter.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class MediaWidget;
class MessageMediaTiles;
class QPropertyAnimation;

// The messages of a conversation, newest at the bottom, on the chat
// background. The scroll offset counts from the newest end: 0 shows the
// newest message, and the offset grows towards older ones; rows added at
// either end keep that offset. The list leaves room below the newest row for
// what stands over it there (the composer): 100 px until told otherwise.
//
// A press held on a bubble (or its context menu) selects that row; a click
// on a link preview hands its address over, one on a styled piece of the
// text hands that piece over. Rows are painted, only those in
// view. The attachments in view (and those within half a view of it) are
// live tiles (MediaWidget) over the painted rows: made as they come near,
// moved with their row, and dropped once they have gone further; a click on
// a tile is the tile's own.
class MessageListView : public QAbstractScrollArea {
public:
    static constexpr int kNewestEndSpace = 100;
    static constexpr int kJumpThreshold = 150;
    static constexpr int kLongPressMs = 500;

    explicit MessageListView(QWidget* parent = nullptr);
    ~MessageListView() override;

    // Newest first.
    void setItems(const QList<MessageItem>& items);
    const QList<MessageItem>& items() const { return items_; }

    // The room left free below the newest row.
    void setNewestEndSpace(int space);

    // Distance from the newest end, in pixels.
    int offsetFromNewest() const;
    void setOffsetFromNewest(int offset);
    // The greatest offset (the oldest end).
    int maximumOffset() const;
    // Scrolls to the newest end in one second, easing in and out.
    void jumpToNewest();

    // The offset reached the oldest end.
    void setOnOldestReached(std::function<void()> action) { onOldestReached_ = std::move(action); }
    // The offset moved; the page shows the jump button beyond kJumpThreshold.
    void setOnScrolled(std::function<void(int offset)> action) { onScrolled_ = std::move(action); }
    void setOnSelect(std::function<void(const MessageItem&)> action) { onSelect_ = std::move(action); }
    void setOnLink(std::function<void(const QString&)> action) { onLink_ = std::move(action); }
    // A click on a styled piece of a message text (an address, a number).
    void setOnEntity(std::function<void(const ParsedTextSpan&)> action) { onEntity_ = std::move(action); }
    // Rows that react to neither (the row shown in the selection overlay).
    void setSelectable(bool selectable) { selectable_ = selectable; }

    // The row under `pos` (viewport coordinates); -1 for none.
    int rowAt(const QPoint& pos) const;
    // The tooltip at `pos` (viewport coordinates): on the bubble of the
    // user's message that could not be sent, the whole of why (the row
    // shows it cut to the bubble's width); empty elsewhere.
    QString toolTipAt(const QPoint& pos) const;
    // Where row `index` (newest first) lies in the viewport.
    QRect rowRect(int index) const;
    const MessageRowGeometry& geometryOf(int index) const;
    // The live attachment tiles of row `index`, in the order of its medias:
    // those of its cells within half a view of the visible rows; empty while
    // the row is out of reach of the view.
    std::vector<MediaWidget*> mediaTilesOf(int index) const;
    // The live tiles of the attachments of the message row `index` answers.
    std::vector<MediaWidget*> replyTilesOf(int index) const;
    // All live attachment tiles.
    int mediaTileCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Row i (newest first) in content coordinates: the oldest row at the top.
    int rowTop(int index) const;
    void relayout(bool keepOffset);
    void updateRange();
    void paintBackground(QPainter& painter);
    // Rows [first, last) (newest first) that reach into the band from `top`
    // to `bottom`, in viewport coordinates.
    std::pair<qsizetype, qsizetype> rowsBetween(int top, int bottom) const;
    QString rowKey(qsizetype index) const;
    using TileMap = std::map<QString, std::unique_ptr<MessageMediaTiles>>;
    // Makes, moves and drops the attachment tiles for the rows near the view.
    void syncTiles();
    // The same for one set of tiles: the medias `mediasOf` gives a row's
    // message, in the cells `cellsOf` gives its geometry; only the cells
    // reaching into `reach` (viewport coordinates) have a tile.
    void syncTileSet(TileMap& tiles, qsizetype first, qsizetype last, const QRect& reach,
                     const std::function<const QList<Media>*(const Message&)>& mediasOf,
                     const std::function<const QList<QRect>&(const MessageRowGeometry&)>& cellsOf);

    QList<MessageItem> items_;
    // Measured rows, newest first, and their tops from the newest end up.
    mutable std::vector<MessageRowGeometry> geometries_;
    // bottoms_[i]: the distance from the content's bottom to the bottom of row i.
    std::vector<int> fromBottom_;
    int content_ = 0;
    int newestEndSpace_ = kNewestEndSpace;
    int measuredWidth_ = -1;
    bool selectable_ = true;
    std::function<void()> onOldestReached_;
    std::function<void(int)> onScrolled_;
    std::function<void(const MessageItem&)> onSelect_;
    std::function<void(const QString&)> onLink_;
    std::function<void(const ParsedTextSpan&)> onEntity_;
    QTimer longPress_;
    int pressedRow_ = -1;
    QPoint pressPos_;
    bool longPressed_ = false;
    QPointer<QPropertyAnimation> jump_;
    QPixmap pattern_;
    QColor patternTint_;
    int lastReported_ = -1;
    // Live tiles by row key (the message's id); none without an attachment
    // controller in the registry, where the rows paint their attachments.
    bool liveTiles_ = false;
    TileMap tiles_;
    TileMap replyTiles_;  // of the messages answered
};
