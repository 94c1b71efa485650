#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

// Passes its child through; a drag that starts anywhere in its area takes
// the keyboard focus from the text field that has it, which ends editing.
class HideKeyBoardWidget : public QWidget {
    Q_OBJECT
public:
    explicit HideKeyBoardWidget(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool contains(const QObject* object) const;

    QWidget* child_;
    QPointer<QWidget> pressedIn_;
    QPoint pressPos_;
    bool pressed_ = false;
};
