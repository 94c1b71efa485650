#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <functional>

// A page simple enough to be painted again from a few values. When it leaves
// the window, the page transition paints this picture over the new page in
// place of a grab of the window (which renders every widget into a
// window-sized image first). The picture must not refer to the page: the
// page is gone while the transition runs.
class PagePicture {
public:
    using Paint = std::function<void(QPainter& painter, const QRect& area)>;

    virtual ~PagePicture() = default;
    virtual Paint picture() const = 0;

    // A picture already taken (a grab), drawn over the whole area; none for
    // a null pixmap.
    static Paint of(const QPixmap& pixmap)
    {
        if (pixmap.isNull()) return {};
        return [pixmap](QPainter& p, const QRect& area) { p.drawPixmap(area, pixmap); };
    }
};
