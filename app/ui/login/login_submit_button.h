#pragma once

#include <QAbstractButton>

#include <functional>

class CircularProgress;

// The full-width submit button of the sign-in forms, 42 high, with three
// states: enabled (brand gradient, glow, hand cursor, arrow after the label),
// busy (gradient at 85 %, wait cursor, a spinner after the label) and
// disabled (grey at 70 %, forbidden cursor). A click runs the action only
// when enabled.
class LoginSubmitButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class State { enabled, busy, disabled };

    static constexpr int kHeight = 42;
    static constexpr qreal kRadius = 12;
    // Room under the button for its glow; only the button takes clicks.
    static constexpr int kGlowRoom = 12;

    explicit LoginSubmitButton(const QString& label, QWidget* parent = nullptr);

    // No action: disabled (unless busy).
    void setAction(std::function<void()> action);
    void setBusy(bool busy);
    void setLabel(const QString& label);

    State state() const;
    qreal fillOpacity() const;
    bool hasGlow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void refresh();
    // Where the arrow or the spinner goes, right after the label.
    QRectF trailingRect() const;

    std::function<void()> action_;
    bool busy_ = false;
    CircularProgress* spinner_;
};
