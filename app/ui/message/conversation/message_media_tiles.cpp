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

MessageMediaTiles::MessageMediaTiles(const QList<Media>& medias, const QList<QRect>& cells, QWidget* parent)
    : medias_(medias)
{
    const bool single = medias.size() == 1;
    widgets_.reserve(size_t(std::min(medias.size(), cells.size())));
    for (qsizetype i = 0; i < medias.size() && i < cells.size(); ++i) {
        const QRect& cell = cells.at(i);
        sizes_.append(cell.size());
        // A single tile is 200 x 60 (a picture then takes the square its row
        // keeps); a grid cell is filled.
        const int height = single ? std::min(cell.height(), int(MessageRowPainter::kMediaHeight)) : cell.height();
        auto* tile = new MediaWidget(medias.at(i), cell.width(), height, parent);
        tile->move(cell.topLeft());
        tile->show();
        widgets_.push_back(tile);
    }
}

MessageMediaTiles::~MessageMediaTiles()
{
    for (MediaWidget* tile : widgets_) {
        // A tile may be in the middle of its own event (a tap that reloaded
        // the list): it leaves the parent now and is deleted once back on the
        // event loop.
        tile->hide();
        tile->setParent(nullptr);
        tile->deleteLater();
    }
}

bool MessageMediaTiles::fits(const QList<Media>& medias, const QList<QRect>& cells) const
{
    if (medias != medias_ || cells.size() != sizes_.size()) return false;
    for (qsizetype i = 0; i < cells.size(); ++i)
        if (cells.at(i).size() != sizes_.at(i)) return false;
    return true;
}

void MessageMediaTiles::place(const QList<QRect>& cells, int dy)
{
    for (size_t i = 0; i < widgets_.size() && qsizetype(i) < cells.size(); ++i) {
        const QPoint at = cells.at(qsizetype(i)).topLeft() + QPoint(0, dy);
        if (widgets_[i]->pos() != at) widgets_[i]->move(at);
    }
}
