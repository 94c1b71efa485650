#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class DesktopColorTransition;

// Segments side by side on a rounded track; the selected one is lifted on
// the field background. A click on a segment reports its index (also for
// the one already selected); the owner then sets the new selection.
class DesktopSegmentedControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    DesktopSegmentedControl(const QStringList& labels, int selectedIndex, std::function<void(int)> onChanged,
                            QWidget* parent = nullptr);

    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    QStringList labels() const { return labels_; }
    // Where each segment sits.
    QList<QRect> segmentRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QFont segmentFont(bool selected) const;

    QStringList labels_;
    int selected_;
    std::function<void(int)> onChanged_;
    DesktopColorTransition* transition_ = nullptr;
};
