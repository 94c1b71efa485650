#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// The bottom popup: its content on a rounded card at the bottom centre of the
// window (16 of margin, at most 460 wide) over a dimming barrier; a click on
// the barrier or Escape closes it.
class DesktopBottomSheetView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;
    static constexpr int kMargin = 16;

    DesktopBottomSheetView(QWidget* content, std::function<QColor()> background, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    QWidget* card() const { return card_; }
    QRect cardGeometry() const;

    void open();
    void close();
    bool closing() const { return closing_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void animateTo(double target, int durationMs);
    void place();

    QPointer<QWidget> content_;
    QWidget* card_ = nullptr;
    std::function<QColor()> background_;
    double progress_ = 0.0;
    bool closing_ = false;
    QVariantAnimation* animation_ = nullptr;

    friend class BottomSheetCard;
};

// Shows the content made by `builder` in the bottom popup of the navigator
// holding `context`. The content closes itself with NavigationUtils::pop.
void showQModalBottomSheet2(QWidget* context, const std::function<QWidget*()>& builder,
                            std::function<QColor()> background);
void showQModalBottomSheet2(QWidget* context, const std::function<QWidget*()>& builder, const QColor& background);
