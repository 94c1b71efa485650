#pragma once

#include "ui/base/list_view/painted_row_delegate.h"
#include "ui/call_history/call_row_actions.h"

#include <QString>

#include <functional>

// What a recent-call or voicemail row shows, made when the row is painted.
struct CallHistoryRow {
    // The direction icon ("missedCall" for a missed call), or the voicemail
    // icon when `voicemail` is set.
    QString direction;
    bool voicemail = false;
    QString name;
    bool missed = false;  // the name in the error colour
    QString secondLine;   // number · duration
    QString time;
    QList<CallRowButtonSpec> buttons;
};

// Paints the rows of the recents and voicemail lists: the leading icon, the
// name with the search terms marked, the number and duration, the row's
// buttons and the time, right-aligned, at least 64 wide.
class CallHistoryRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;
    static constexpr int kSidePadding = 16;
    static constexpr int kTimeWidth = 64;

    using RowOf = std::function<CallHistoryRow(int row)>;

    explicit CallHistoryRowDelegate(RowOf rowOf, QObject* parent = nullptr);

    void setSearch(const QString& terms) { search_ = terms; }
    const QString& search() const { return search_; }

    int rowHeight() const override { return kRowHeight; }
    int dividerInset() const override { return kSidePadding; }
    QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget* view) const override;

    // The voicemail glyph of the rows and the empty state.
    static DesktopGlyph voicemailGlyph();

protected:
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowState& state,
                  const QWidget* view) const override;

private:
    QList<RowButton> layoutButtons(const CallHistoryRow& row, const QRect& rect, const QWidget* view) const;
    int timeWidth(const CallHistoryRow& row) const;

    RowOf rowOf_;
    QString search_;
};
