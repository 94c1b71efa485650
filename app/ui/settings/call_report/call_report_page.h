#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/settings/call_report/call_report_bloc.h"
#include "utils/rx/subscription.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class CallReportCard;
class CallReportRangeChip;
class CallReportTable;
class DesktopBackButton;
class LoadingFullPageWidget;
class QAbstractButton;
class QScrollArea;
class TXText;

// "Call Summary": the company's call figures for one of six ranges (the
// eight totals and the call counts of each extension with their totals),
// chosen in a dialog from the chip of the filter bar; the round button
// loads the range again. Opened as a sheet; it closes with nothing.
class CallReportPage : public QWidget, public StateWithBloC<CallReportBloC> {
    Q_OBJECT
public:
    // The order of the cards, as the two rows show them: row 1 column 1
    // (received, average talk), column 2 (answered, longest talk); row 2
    // column 1 (missed, average wait), column 2 (waiting, longest wait).
    enum Card { Received, AverageTalk, Answered, LongestTalk, Missed, AverageWait, Waiting, LongestWait, CardCount };

    explicit CallReportPage(QWidget* parent = nullptr);
    ~CallReportPage() override;

    int currentRange() const { return range_; }
    // The six range labels, in index order.
    const QStringList& rangeLabels() const { return labels_; }

    // Opens the range dialog; its choice reaches selectRange().
    void openRangeDialog();
    // Makes `index` the current range and loads it; the range already shown
    // is not loaded again.
    void selectRange(int index);
    // The round button: loads the current range again.
    void refresh();

    // What the page shows, for tests and screenshots.
    QString cardLabel(Card card) const;
    QString cardValue(Card card) const;
    // The table's lines: the header, one per extension and the totals row,
    // each as its four cells.
    QList<QStringList> tableCells() const;
    QString chipText() const;
    QAbstractButton* rangeChip() const;
    QAbstractButton* refreshButton() const;
    QWidget* loadingLayer() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();
    void layoutWidths();
    void showTotals();

    QStringList labels_;
    int range_ = 0;
    TXText* title_ = nullptr;
    TXText* filterLabel_ = nullptr;
    TXText* heading_ = nullptr;
    CallReportRangeChip* chip_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QList<CallReportCard*> cards_;
    CallReportTable* table_ = nullptr;
    LoadingFullPageWidget* loading_ = nullptr;
    QAbstractButton* fab_ = nullptr;
    Subscription totals_;
    Subscription rows_;
    Subscription errors_;
};

// Opens the call report over the page of `from`, as a sheet.
void openCallReportPage(QWidget* from);
