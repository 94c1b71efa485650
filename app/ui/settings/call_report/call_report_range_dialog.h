#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class TXText;

// The content of the call report's range dialog: the title and one option
// per range, the current one marked. Choosing an option answers its index.
class CallReportRangeDialog : public QWidget {
    Q_OBJECT
public:
    CallReportRangeDialog(const QStringList& labels, int current, std::function<void(int)> onChosen,
                          QWidget* parent = nullptr);

    QList<QAbstractButton*> options() const { return options_; }
    void choose(int index);

private:
    std::function<void(int)> onChosen_;
    QList<QAbstractButton*> options_;
};

// Shows the range dialog over the page of `context`; `onChosen` receives the
// chosen index (not called when the dialog is dismissed).
CallReportRangeDialog* showCallReportRangeDialog(QWidget* context, const QStringList& labels, int current,
                                                 std::function<void(int)> onChosen);
