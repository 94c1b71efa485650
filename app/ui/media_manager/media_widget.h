#pragma once

#include "domain/models/media.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/media_manager/media_bloc.h"
#include "utils/rx/subscription.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class CircularProgress;

// The tile of one message attachment, chosen by its MIME type (see kindOf):
// a picture (square, as wide as the tile: 200 x 200 for the usual 200 x 60
// tile, once downloaded), a contact card, a PDF document, an
// audio or video clip, or "not a media". Pictures, contact cards and PDF
// documents are downloaded when the tile is made, unless they are large
// (see MediaManagerImpl): then the tile shows the size and a tap fetches
// it; clips only on request, after a confirmation. A picture is decoded
// away from the UI thread (PictureDecoder), once, at the size it shows; one
// too large to decode says so in words (its tap still opens the viewer,
// where it can be opened elsewhere or saved). A tap opens the attachment: a picture in the photo viewer,
// a document or clip with the desktop's default application, and a file the
// client does not open (or that no application opened) in the share sheet
// (save a copy, show in folder). A download stopped for a reason the user
// should know (an address refused, too slow, too large; any failure of a
// download the user asked for) is told in a toast.
//
// Used unchanged by the conversation rows and a number's history.
class MediaWidget : public QWidget, public StateWithBloC<MediaBloC> {
    Q_OBJECT
public:
    enum class Kind { notMedia, image, contact, audio, video, pdf };
    enum class Tile { notMedia, download, empty, picture, contact, pdf, action };

    static constexpr int kDecodeWidth = 400;
    static constexpr qreal kRadius = 5;
    static constexpr int kIcon = 30;
    static constexpr int kBadgeIcon = 16;

    MediaWidget(const Media& media, int width = 200, int height = 60, QWidget* parent = nullptr);
    ~MediaWidget() override;

    // The tile for a MIME type (cut at ";", trimmed, lower-cased): image,
    // then vcard, audio/..., video/..., pdf, octet-stream (an audio tile);
    // anything else, and the empty type, is not a media.
    static Kind kindOf(const QString& type);
    // Pictures, contact cards and PDF documents are fetched at once (the
    // type as stored, case-sensitive).
    static bool downloadsAtStart(const QString& type);
    // Whether a picture tile shows the file at `path` (.jpeg, .jpg, .png).
    static bool showsPicture(const QString& path);
    // The picture at `path` decoded `width` pixels wide (keeping its aspect
    // ratio, upright); null when it cannot be decoded or is refused (see
    // PictureDecoder). Decodes on the calling thread.
    static QImage decodePicture(const QString& path, int width = kDecodeWidth);
    // A picture's size in pixels as the tiles and the viewer write it.
    static QString sizeInPixels(QSize size);

    // Test seam: answers the download question instead of the dialog; an
    // empty function restores the dialog.
    using Confirm = std::function<void(QWidget* context, std::function<void(bool)> answer)>;
    static void setConfirm(Confirm confirm);
    // Test seam: what "open or share" does with a path the desktop could not
    // open; an empty function restores the share sheet.
    using Share = std::function<void(QWidget* context, const QString& path)>;
    static void setShare(Share share);

    const Media& media() const { return media_; }
    Kind kind() const { return kindOf(media_.type); }
    Tile tile() const;
    std::optional<MediaModel> model() const { return model_; }
    bool loading() const { return loading_; }
    bool pictureDecoded() const { return !picture_.isNull(); }
    // The size the picture was decoded at (null when it was not).
    QSize pictureSize() const { return picture_.size(); }
    // The picture was refused for its size: the tile says so.
    bool pictureTooLarge() const { return tooLarge_; }
    // The picture is being decoded.
    bool decoding() const { return decoding_; }
    // The size of a large file that waits for a tap (-1: none, or unknown).
    qint64 waitingBytes() const { return waitingBytes_; }
    // The side of the square a downloaded picture takes: the tile's width.
    int pictureSide() const { return baseSize_.width(); }

    // A click on the tile.
    void tap();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void published(const MediaModel& model);
    void actionTap();
    void openOrShare(const QString& path);
    // `note`: why the file was not opened and where it is.
    void share(const QString& path, const QString& note = QString());
    void refreshSize();
    // The words of a picture refused for its size, centred in `area`.
    void paintTooLarge(QPainter& p, const QRectF& area) const;

    Media media_;
    QSize baseSize_;
    std::optional<MediaModel> model_;
    bool loading_ = false;
    QImage picture_;
    bool tooLarge_ = false;
    // The picture's size as its file says (shown with a refusal).
    QSize stored_;
    bool decoding_ = false;
    qint64 waitingBytes_ = -1;
    CircularProgress* spinner_ = nullptr;
    Subscription mediaSub_;
    Subscription loadingSub_;
    Subscription failureSub_;
    Subscription waitSub_;
};
