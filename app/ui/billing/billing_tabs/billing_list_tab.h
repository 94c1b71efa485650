#pragma once

#include "ui/base/list_view/list_rows_model.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

// What the three billing tabs share: the painted list of one stream's
// models in its frame (the placeholder rows during a first load, the paging
// bar while a further page or a PDF loads; an empty list shows nothing; a
// list whose first load failed says why in place of its rows), and the
// rows' button clicks.
template <class Model>
class BillingListTab {
public:
    struct Streams {
        BehaviorSubject<QList<Model>>& list;
        BehaviorSubject<bool>& fullScreenLoading;
        BehaviorSubject<bool>& paging;
        // Why the first load failed while no rows showed; none once it loaded.
        BehaviorSubject<std::optional<AppError>>& failure;
    };

    RowListView* list() const { return list_; }
    const ListRowsModel<Model>& rows() const { return *model_; }
    PagedListFrame* frame() const { return frame_; }
    // Whether the list's rows fill its view (it can scroll).
    bool listScrolls() const { return list_->verticalScrollBar()->maximum() > 0; }

protected:
    // Builds the list on `owner` with `delegate` (which reads rows through
    // rowAt()).
    void buildList(QWidget* owner, const Streams& streams, PaintedRowDelegate* delegate,
                   std::function<QString(const Model&)> textOf)
    {
        model_ = new ListRowsModel<Model>(std::move(textOf), owner);
        list_ = new RowListView();
        list_->setModel(model_);
        list_->setRowDelegate(delegate);
        auto* blank = new QWidget();
        frame_ = new PagedListFrame(nullptr, list_, blank, streams.fullScreenLoading, streams.paging, 0, owner);
        frame_->followLoadFailure(streams.failure);
        auto* layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame_);
        rowsSub_ = streams.list.listen([this](const QList<Model>& rows) {
            model_->setRows(rows);
            frame_->setHasRows(!rows.isEmpty());
            rowsChanged();
        });
    }
    // The row at `row`, or null.
    const Model* rowAt(int row) const
    {
        return model_ && row >= 0 && row < model_->rowCount() ? &model_->rowAt(row) : nullptr;
    }
    virtual void rowsChanged() {}

    virtual ~BillingListTab() = default;

    RowListView* list_ = nullptr;
    ListRowsModel<Model>* model_ = nullptr;
    PagedListFrame* frame_ = nullptr;
    Subscription rowsSub_;
};
