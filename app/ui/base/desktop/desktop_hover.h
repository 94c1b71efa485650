#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// Builds its child through the builder with the hovered flag, and builds it
// again whenever the pointer enters or leaves.
class DesktopHover : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* context, bool hovered)>;

    explicit DesktopHover(Builder builder, QWidget* parent = nullptr);

    bool hovered() const { return hovered_; }
    QWidget* child() const { return child_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();

    Builder builder_;
    bool hovered_ = false;
    QPointer<QWidget> child_;
};
