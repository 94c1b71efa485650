#include "ui/message/conversation/message_media_tiles.h"

#include "di/injector.h"
#include "ui/media_manager/media_bloc.h"
#include "ui/media_manager/media_widget.h"
#include "ui/message/conversation/message_row_painter.h"

bool MessageMediaTiles::available()
{
    const Injector* registry = Injector::instance();
    return registry && registry->isRegistered<MediaBloC>();
}

MessageMediaTiles::MessageMediaTiles(const QList<Media>& medias, const QList<QRect>& cells, QWidget* parent,
                                     const QRect& reach)
    : medias_(medias), parent_(parent), single_(medias.size() == 1)
{
    const qsizetype count = std::min(medias.size(), cells.size());
    sizes_.reserve(count);
    for (qsizetype i = 0; i < count; ++i) sizes_.append(cells.at(i).size());
    widgets_.assign(size_t(count), nullptr);
    place(cells, 0, reach);
}

MessageMediaTiles::~MessageMediaTiles()
{
    for (MediaWidget* tile : widgets_)
        if (tile) drop(tile);
}

void MessageMediaTiles::drop(MediaWidget* tile)
{
    // A tile may be in the middle of its own event (a tap that reloaded the
    // list): it leaves the parent now and is deleted once back on the event
    // loop.
    tile->hide();
    tile->setParent(nullptr);
    tile->deleteLater();
}

std::vector<MediaWidget*> MessageMediaTiles::widgets() const
{
    std::vector<MediaWidget*> live;
    for (MediaWidget* tile : widgets_)
        if (tile) live.push_back(tile);
    return live;
}

void MessageMediaTiles::leaveToParent()
{
    widgets_.clear();
}

bool MessageMediaTiles::fits(const QList<Media>& medias, const QList<QRect>& cells) const
{
    if (medias != medias_ || cells.size() != sizes_.size()) return false;
    for (qsizetype i = 0; i < cells.size(); ++i)
        if (cells.at(i).size() != sizes_.at(i)) return false;
    return true;
}

void MessageMediaTiles::place(const QList<QRect>& cells, int dy, const QRect& reach)
{
    for (size_t i = 0; i < widgets_.size() && qsizetype(i) < cells.size(); ++i) {
        const QRect cell = cells.at(qsizetype(i)).translated(0, dy);
        MediaWidget*& tile = widgets_[i];
        if (!cell.intersects(reach)) {
            if (tile) drop(tile);
            tile = nullptr;
            continue;
        }
        if (!tile) {
            // A single tile is 200 x 60 (a picture then takes the square its
            // row keeps); a grid cell is filled.
            const int height = single_ ? std::min(cell.height(), int(MessageRowPainter::kMediaHeight)) : cell.height();
            tile = new MediaWidget(medias_.at(qsizetype(i)), cell.width(), height, parent_);
            tile->move(cell.topLeft());
            tile->show();
        } else if (tile->pos() != cell.topLeft()) {
            tile->move(cell.topLeft());
        }
    }
}
