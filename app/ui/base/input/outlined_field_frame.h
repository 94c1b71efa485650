#pragma once

#include <QWidget>

// The box of a form field: filled with the bar colour, an outline that
// follows the field's state (normal, focused, error), a floating label set
// into the top outline, and for text fields a soft focus ring around it.
// The field's own controls are laid out inside it.
class OutlinedFieldFrame : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        qreal radius = 12;
        qreal normalWidth = 1;
        qreal focusedWidth = 1.5;
        qreal errorWidth = 1;
        qreal focusedErrorWidth = 1.5;
        bool focusRing = true;
        int padH = 14;
        int padV = 12;
    };

    OutlinedFieldFrame(const QString& label, const Metrics& metrics, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return label_; }
    void setFocused(bool focused);
    bool focused() const { return focused_; }
    void setHasError(bool hasError);
    bool hasError() const { return hasError_; }
    // The label sits in the outline (floating) or inside the box.
    void setFloating(bool floating);
    // Space before the label while it sits inside the box (a prefix icon).
    void setLabelIndent(int indent);
    bool floating() const { return floating_; }

    QColor labelColor() const;
    QColor outlineColor() const;
    qreal outlineWidth() const;
    // The rectangle of the outline inside this widget.
    QRectF boxRect() const;
    // The label's font inside the box (it floats smaller above it).
    QFont labelFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int topInset() const;

    QString label_;
    Metrics metrics_;
    bool focused_ = false;
    bool hasError_ = false;
    bool floating_ = false;
    int labelIndent_ = 0;
};
