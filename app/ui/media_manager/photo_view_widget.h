#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/media_manager/media_model.h"
#include "ui/media_manager/photo_view_bloc.h"
#include "utils/rx/subscription.h"

#include <QImage>
#include <QWidget>

class QAbstractButton;
class TXButton;
class TXText;

// A picture that can be zoomed (wheel, around the pointer; double click
// toggles 2x) and panned (drag) inside its view; at the smallest it fits the
// view whole.
class ZoomableImageView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMaxZoom = 8.0;

    explicit ZoomableImageView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // 1 = the whole picture fits the view.
    qreal zoom() const { return zoom_; }
    QPointF offset() const { return offset_; }
    // Zooms by `factor` keeping the picture point under `anchor` in place.
    void zoomBy(qreal factor, const QPointF& anchor);
    void panBy(const QPointF& delta);
    // Where the picture is drawn in the view.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal fitScale() const;
    void clampOffset();

    QImage image_;
    qreal zoom_ = 1.0;
    QPointF offset_;
    std::optional<QPointF> dragFrom_;
};

// The photo viewer, opened as a sheet over the conversation: a dark bar with
// the share action (the file's share sheet) and the picture it was opened
// with, decoded at the size of the screen, zoomable and pannable. The
// picture is read from its local file; an https address is fetched through
// the attachment cache first. Any other address (file:, qrc:, data:, ...) is
// never read: the viewer shows its placeholder. A picture too large to
// decode says so, with its size, and offers to open it with the desktop's
// application or to share it (save a copy).
class PhotoViewWidget : public QWidget, public StateWithBloC<PhotoViewBloc> {
    Q_OBJECT
public:
    // Pictures are decoded as large as the screen, and at most this large on
    // their longer side.
    static constexpr int kMaxSide = 4096;

    enum class Source { local, network, refused };
    // How a media address is read: an absolute local path, an https address,
    // or nothing (every other scheme, and relative paths).
    static Source sourceOf(const QString& url);

    explicit PhotoViewWidget(const MediaModel& media, QWidget* parent = nullptr);
    ~PhotoViewWidget() override;

    ZoomableImageView* view() const { return view_; }
    // True once the picture could not be read (the placeholder shows).
    bool failed() const { return failed_; }
    // True once the picture was refused for its size (the words show).
    bool tooLarge() const { return tooLarge_; }
    // The longer side pictures are decoded at: the screen's, in pixels.
    int decodeSide() const;
    void pressShare();
    // Opens the file shown with the desktop's application; a file it could
    // not open is offered in the share sheet, saying why.
    void pressOpen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showMedia(const Media& media);
    void showFile(const QString& path);
    void retranslate();

    ZoomableImageView* view_ = nullptr;
    QAbstractButton* share_ = nullptr;
    QAbstractButton* close_ = nullptr;
    // What shows instead of a picture too large to decode.
    QWidget* refusal_ = nullptr;
    TXText* refusalTitle_ = nullptr;
    TXText* refusalSize_ = nullptr;
    TXButton* open_ = nullptr;
    TXButton* shareFile_ = nullptr;
    Subscription currentSub_;
    bool failed_ = false;
    bool tooLarge_ = false;
    QSize stored_;
    QString shownPath_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
