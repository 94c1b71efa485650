#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class KeypadKeyAndroid;

// The twelve-key telephone keypad of the call views (1-9, "*", "0", "#",
// with the letter captions of a phone dial and "+" under "0"). It reports
// taps and a long press on "0" to its owner and keeps no text. The standard
// style sits on the theme's colours; the call-screen style is white on a
// dark call page.
class KeyPadAndroidWidget : public QWidget {
    Q_OBJECT
public:
    using KeyCallback = std::function<void(const QString&)>;
    static constexpr int kSidePadding = 28;
    static constexpr int kRowGap = 5;

    KeyPadAndroidWidget(KeyCallback onTap, KeyCallback onLongPress, bool callScreenStyle = false,
                        QWidget* parent = nullptr);

    // The keys in reading order.
    const QList<KeypadKeyAndroid*>& keys() const { return keys_; }
    KeypadKeyAndroid* key(const QString& text) const;

private:
    QList<KeypadKeyAndroid*> keys_;
};
