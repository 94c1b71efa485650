#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QImage;

// One attached file of the New fax form: an image as a 160 x 160 tile with
// its caption (the picked file's name and size) along the bottom, any other
// file as a 40-high row with the same text. A click opens the file with the desktop's default
// application; the bin removes it.
class FaxAttachmentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTileSize = 160;
    static constexpr int kRowHeight = 40;

    FaxAttachmentView(const QString& path, const QString& caption, std::function<void()> onRemove,
                      QWidget* parent = nullptr);

    const QString& path() const { return path_; }
    bool isTile() const { return tile_; }
    QString caption() const { return caption_; }
    QRect removeRect() const;
    void remove();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString path_;
    QString caption_;
    bool tile_;
    QImage picture_;
    std::function<void()> onRemove_;
};
