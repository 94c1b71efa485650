#pragma once

#include <QAbstractButton>
#include <QStringList>

#include <functional>

// An option of a form: a square check box (ticked when on, in the primary
// colour) and one or two lines of text, a thin line under the row. A click
// flips it.
class BillingCheckRow : public QAbstractButton {
    Q_OBJECT
public:
    BillingCheckRow(std::function<QStringList()> lines, QWidget* parent = nullptr);

    QStringList lines() const { return lines_(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::function<QStringList()> lines_;
};
