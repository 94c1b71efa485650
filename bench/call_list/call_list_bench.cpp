// The recent-calls list grown to 10,000 rows: scrolling it a screen at a
// time, a wheel step and end to end, painting what is visible; a further page
// of 30 arriving; and the memory the rows take once the toolkit is warm (goal:
// no more than the call values themselves, about 2 KB a row). The runs and
// goals are shared with the other lists (bench/support/painted_list_bench.h).

#include "support/painted_list_bench.h"
#include "ui/call_history/call_history_row_delegate.h"
#include "ui/call_history/call_history_rows.h"

namespace {

using PaintedListBench::kRows;

// Calls of every shape the rows draw: contacts, missed, blocked, recordings.
QList<CallItem> calls(int count, int first = 0)
{
    QList<CallItem> out;
    out.reserve(count);
    const QDateTime newest = QDateTime::currentDateTime();
    for (int n = first; n < first + count; ++n) {
        Call c;
        c.xmlCdrUuid = QStringLiteral("c%1-0000-4000-8000-000000000000").arg(n, 7, 10, QLatin1Char('0'));
        c.direction = n % 3 == 0 ? QStringLiteral("outbound") : QStringLiteral("inbound");
        c.callerIdName = QStringLiteral("Caller number %1 of the long list").arg(n);
        c.callerIdNumber = QString::number(2015550000LL + n);
        c.callerDestination = QStringLiteral("3055550100");
        c.startStamp = newest.addSecs(-90LL * n);
        c.duration = 30 + n % 600;
        c.missedCall = n % 5 == 0;
        if (n % 7 == 0) c.recordPath = QStringLiteral("/rec/%1.mp3").arg(n);
        if (n % 11 == 0) {
            BlockNumber block;
            block.callBlockUuid = QStringLiteral("b%1").arg(n);
            c.callBlock = block;
        }
        out.append(CallItem{c, n, false});
    }
    return out;
}

struct List {
    using Row = CallItem;
    static QList<CallItem> rows(int count, int first) { return calls(count, first); }

    PaintedListBench::AllRoles roles;
    ListRowsModel<CallItem> model;
    RowListView view;
    CallHistoryRowDelegate delegate{[this](int row) { return CallHistoryRows::row(model.rowAt(row), roles, &view); }};

    List()
    {
        delegate.setSearch(QStringLiteral("Caller"));
        PaintedListBench::show(model, calls(kRows), view, delegate, QSize(900, 700));
    }
};

}  // namespace

int main(int argc, char** argv)
{
    PaintedListBench::registerListBenchmarks<List>();
    return PaintedListBench::runListBenchmarks(argc, argv);
}
