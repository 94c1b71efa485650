#pragma once

#include "res/theme/quorvix_colors.h"

#include <QColor>
#include <QWidget>

#include <optional>

// The standard text of every screen: one style (colour, size, weight,
// letter spacing), alignment, an optional line limit and ellipsis by default.
// Without a colour it takes a colour of the theme when painted: its slot
// `themeColor`, or the main text colour.
class TXText : public QWidget {
    Q_OBJECT
public:
    enum class Overflow { ellipsis, clip };

    struct Style {
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        int weight = 400; // 100..900
        qreal size = 13;
        Overflow overflow = Overflow::ellipsis;
        std::optional<qreal> letterSpacing;
        std::optional<int> maxLines;
        // A fixed colour. Colours of the theme go in `themeColor` instead.
        std::optional<QColor> color;
        // A slot of the theme's colour table, read whenever the text is
        // painted, so the text follows a theme change. `color` wins when set.
        std::optional<QuorvixColors::Slot> themeColor;
        bool bold = false;
        // Digits of equal width (amount columns).
        bool tabularFigures = false;
    };

    explicit TXText(const QString& text, QWidget* parent = nullptr);
    TXText(const QString& text, const Style& style, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    const Style& style() const { return style_; }
    void setStyle(const Style& style);

    // The weight drawn: bold turns regular (400) into 700, any other weight
    // stays.
    static int effectiveWeight(int weight, bool bold);
    QFont textFont() const;
    QColor textColor() const;
    // The lines drawn at `width`, the last one elided when text is cut.
    QStringList visibleLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Style style_;
};
