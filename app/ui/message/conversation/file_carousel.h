#pragma once

#include "ui/ui_model/file_selected_model.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;

// One tile of the attachment strip: a picked picture (clipped to rounded
// corners, decoded by PictureDecoder) or a file icon over the file's
// extension, with a remove badge at its top-right corner that overlaps it by
// 4 px.
class FileCarouselTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTile = 70;
    static constexpr int kRadius = 12;
    static constexpr int kBadge = 20;
    static constexpr int kBadgeOverlap = 4;

    FileCarouselTile(const FileSelectedModel& file, std::function<void(const FileSelectedModel&)> onRemove,
                     QWidget* parent = nullptr);

    const FileSelectedModel& file() const { return file_; }
    bool isImage() const { return isImage_; }
    // The picture is being decoded (away from the UI thread).
    bool decoding() const { return decoding_; }
    // The picture could not be decoded: the broken-image icon stands in.
    bool isBroken() const { return isImage_ && !decoding_ && picture_.isNull(); }
    // The label under a file's icon: its extension in upper case.
    QString extensionLabel() const;
    QRect tileRect() const;
    QRect badgeRect() const;

    // A click on the tile: a file that is not a picture is opened with the
    // desktop's default application (when its type may be opened).
    void tap();
    // A click on the badge.
    void remove();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    FileSelectedModel file_;
    std::function<void(const FileSelectedModel&)> onRemove_;
    bool isImage_ = false;
    QImage picture_;
    bool decoding_ = false;
};

// The strip of the files picked for the message being written: 80 px high on
// the bar background, one tile per file in order, 12 px apart, scrolling
// sideways. The host hides it when the list is empty.
class FileCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 80;
    static constexpr int kSpacing = 12;

    FileCarousel(const QList<FileSelectedModel>& files, std::function<void(const FileSelectedModel&)> onRemove,
                 QWidget* parent = nullptr);

    // The extension, lower-cased, is jpg, jpeg, png, gif, bmp or webp.
    static bool isImageFile(const FileSelectedModel& file);

    void setFiles(const QList<FileSelectedModel>& files);
    const QList<FileSelectedModel>& files() const { return files_; }
    QList<FileCarouselTile*> tiles() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<FileSelectedModel> files_;
    std::function<void(const FileSelectedModel&)> onRemove_;
    QScrollArea* scroll_ = nullptr;
    QWidget* row_ = nullptr;
    QHBoxLayout* rowLayout_ = nullptr;
};
