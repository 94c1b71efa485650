/*
 * Lays out the telephone keypad from a fixed table and hands the owner's callbacks to the keys,
 * which call them directly.
 */
#include "ui/call/android_keypad/key_pad_android_widget.h"

#include "ui/call/android_keypad/keypad_key_android.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

struct KeyText {
    const char* key;
    const char* caption;
};

// The table's order is both the order on screen and that of keys(). An empty caption means that
// the key shows none.
constexpr KeyText kRows[4][3] = {
    {{"1", ""}, {"2", "ABC"}, {"3", "DEF"}},
    {{"4", "GHI"}, {"5", "JKL"}, {"6", "MNO"}},
    {{"7", "PQRS"}, {"8", "TUV"}, {"9", "WXYZ"}},
    {{"*", ""}, {"0", "+"}, {"#", ""}},
};
constexpr qreal kKeyTextSize = 22;
constexpr qreal kCaptionSize = 9;

}  // namespace

KeyPadAndroidWidget::KeyPadAndroidWidget(KeyCallback onTap, KeyCallback onLongPress, bool callScreenStyle,
                                         QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    column->setSpacing(0);
    for (const auto& row : kRows) {
        // The gap also stands above the first row, so the four rows take 4 * (5 + 56) = 244
        // pixels.
        column->addSpacing(kRowGap);
        auto* line = new QHBoxLayout();
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        for (int i = 0; i < 3; ++i) {
            const QString text = QString::fromLatin1(row[i].key);
            // Only "0" takes the long press.
            auto* key = new KeypadKeyAndroid(onTap, text == QLatin1String("0") ? onLongPress : KeyCallback(), text,
                                             QString::fromLatin1(row[i].caption), kKeyTextSize, kCaptionSize,
                                             callScreenStyle, this);
            keys_ << key;
            // Stretches stand only between keys, so the outer ones keep to the side padding. At a
            // width of 300, 76 pixels remain, 38 for each gap.
            if (i > 0) line->addStretch(1);
            line->addWidget(key);
        }
        column->addLayout(line);
    }
}

// Compares the key text and not the caption, so "+" gives nullptr.
KeypadKeyAndroid* KeyPadAndroidWidget::key(const QString& text) const
{
    for (KeypadKeyAndroid* k : keys_) {
        if (k->key() == text) return k;
    }
    return nullptr;
}
