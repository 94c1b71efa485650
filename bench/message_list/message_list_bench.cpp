// The conversation list grown to 10,000 threads in its 320-wide pane:
// scrolling it a screen at a time, a wheel step and end to end, painting what
// is visible; a further page of 30 arriving; and the memory the rows take
// once the toolkit is warm (goal: no more than the thread values themselves,
// about 2 KB a row). The runs and goals are shared with the other lists
// (bench/support/painted_list_bench.h).

#include "support/painted_list_bench.h"
#include "ui/message/message_thread_row_delegate.h"
#include "ui/message/message_thread_rows.h"

namespace {

using PaintedListBench::kRows;

// Threads of every shape the rows draw: each channel, names and bare
// numbers, unread counts and marks, pins, long texts, photos.
QList<MessageThread> threads(int count, int first = 0)
{
    static const char* const channels[] = {"sms", "whatsapp", "facebook", "instagram", "google_review", "livechat"};
    QList<MessageThread> out;
    out.reserve(count);
    const QDateTime newest = QDateTime::currentDateTime();
    for (int n = first; n < first + count; ++n) {
        MessageThread t;
        t.id = QStringLiteral("t%1-0000-4000-8000-000000000000").arg(n, 7, 10, QLatin1Char('0'));
        if (n % 4 != 0) t.externalName = QStringLiteral("Customer %1 of the long conversation list").arg(n);
        t.externalPhoneNumber = QString::number(2015550000LL + n);
        t.localPhoneNumber = QStringLiteral("3055550100");
        t.lastMessageText = n % 9 == 0 ? QString()
                                        : QStringLiteral("Thanks, we will send the signed papers for order %1\n"
                                                         "tomorrow morning before ten")
                                              .arg(n);
        t.lastMessageDate = newest.addSecs(-600LL * n);
        t.lastMessageChannel = QString::fromLatin1(channels[n % 6]);
        t.hasInbound = true;
        t.totalUnread = n % 5 == 0 ? n % 150 : 0;
        t.markedUnread = n % 13 == 0;
        t.isPinned = n < 3;
        if (n % 7 == 0) t.profilePhoto = QStringLiteral("https://media.example.com/p/%1.jpg").arg(n);
        out.append(t);
    }
    return out;
}

struct List {
    using Row = MessageThread;
    static QList<MessageThread> rows(int count, int first) { return threads(count, first); }

    ListRowsModel<MessageThread> model;
    RowListView view;
    MessageThreadRowDelegate delegate{[this](int row) { return MessageThreadRows::row(model.rowAt(row), &view); }};

    List()
    {
        delegate.setSearch(QStringLiteral("Customer"));
        delegate.setSelectedId(QStringLiteral("t0000001-0000-4000-8000-000000000000"));
        PaintedListBench::show(model, threads(kRows), view, delegate, QSize(320, 700));
    }
};

}  // namespace

int main(int argc, char** argv)
{
    PaintedListBench::registerListBenchmarks<List>();
    return PaintedListBench::runListBenchmarks(argc, argv);
}
