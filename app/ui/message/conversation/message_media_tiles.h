#pragma once

#include "domain/models/media.h"

#include <QList>
#include <QRect>

#include <vector>

class MediaWidget;
class QWidget;

// The attachment tiles (MediaWidget) of one message row, live child widgets
// of the widget that paints the row. A single attachment gets one tile of
// 200 x 60 (a picture grows it to 200 x 200, the room its row keeps for it);
// several fill the square cells of the row's two-column grid. Only the cells
// that reach into `reach` (the view and a margin around it, in the parent's
// coordinates) have a tile: a message with thousands of attachments makes
// the few in view, and the others as they come near. The tiles go with this
// object; each disposes of its own controller, while a download still
// running finishes and lands in the media cache.
class MessageMediaTiles {
public:
    // Whether tiles can be made: the registry has the attachment controller.
    static bool available();

    MessageMediaTiles(const QList<Media>& medias, const QList<QRect>& cells, QWidget* parent, const QRect& reach);
    ~MessageMediaTiles();
    MessageMediaTiles(const MessageMediaTiles&) = delete;
    MessageMediaTiles& operator=(const MessageMediaTiles&) = delete;

    const QList<Media>& medias() const { return medias_; }
    // The live tiles, in the order of the medias.
    std::vector<MediaWidget*> widgets() const;

    // Whether these tiles show `medias` in cells of the sizes of `cells`.
    bool fits(const QList<Media>& medias, const QList<QRect>& cells) const;
    // Hands the tiles over to their parent widget, which is being deleted
    // and deletes them with itself.
    void leaveToParent();
    // Moves the tiles to `cells` (the row's media rectangles) shifted by
    // `dy`; makes the tiles of the cells that came into `reach` and drops
    // those that left it.
    void place(const QList<QRect>& cells, int dy, const QRect& reach);

private:
    void drop(MediaWidget* tile);

    QList<Media> medias_;
    QList<QSize> sizes_;
    QWidget* parent_;
    bool single_;
    // One slot a cell; null while the cell is out of reach.
    std::vector<MediaWidget*> widgets_;
};
