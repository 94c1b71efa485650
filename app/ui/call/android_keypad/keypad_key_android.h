#pragma once

#include <QAbstractButton>
#include <QString>

#include <functional>

class QTimer;

// One key of the call keypad: a 56 x 56 key with its text and, under it, the
// letter caption of a phone dial. A tap reports the key's text; a long
// press reports it to the long-press callback when the key has one, and is
// never also a tap. Pressing shows; sliding off the key clears that
// without a tap. The key takes no keyboard focus, so typing stays where it is.
class KeypadKeyAndroid : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 56;
    static constexpr int kLongPressMs = 500;
    using KeyCallback = std::function<void(const QString&)>;

    // Sizes are the kit's logical pixels (key text 22, caption 9).
    KeypadKeyAndroid(KeyCallback onTap, KeyCallback onLongPress, const QString& key, const QString& caption,
                     qreal keySize, qreal captionSize, bool callScreenStyle, QWidget* parent = nullptr);

    QString key() const { return key_; }
    QString caption() const { return caption_; }
    bool pressedLook() const { return isDown(); }
    // How long a press lasts before it is a long press (tests shorten it).
    void setLongPressDelay(int ms);
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void longPressed();

    KeyCallback onTap_;
    KeyCallback onLongPress_;
    QString key_;
    QString caption_;
    qreal keySize_;
    qreal captionSize_;
    bool callScreenStyle_;
    QTimer* longPressTimer_;
    bool longPressFired_ = false;
};
