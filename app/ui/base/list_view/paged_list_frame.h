#pragma once

#include "domain/exceptions/app_error.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class LinearProgressLine;
class ListLoadFailureState;
class QVBoxLayout;
class RowListView;
class ShimmerLoadingList;

// The layers of a paged list screen, bottom to top: the search bar over the
// list, or over the empty state when there are no rows (neither during a
// full-screen load), the paging bar along the bottom edge while a further
// page loads, and the placeholder rows during a full-screen load. A list
// whose first page could not load shows why in the empty state's place.
class PagedListFrame : public QWidget {
    Q_OBJECT
public:
    PagedListFrame(QWidget* searchBar, RowListView* list, QWidget* emptyState, BehaviorSubject<bool>& fullScreenLoading,
                   BehaviorSubject<bool>& paging, int shimmerTop = 70, QWidget* parent = nullptr);

    // Whether the list has rows; the owner tells it on every change.
    void setHasRows(bool hasRows);
    // Follows why the list's first page could not load (none: it loaded).
    void followLoadFailure(BehaviorSubject<std::optional<AppError>>& failure);

    bool emptyStateShown() const;
    // The list says it cannot load.
    bool loadFailureShown() const;
    ListLoadFailureState* loadFailureState() const { return failureState_; }
    bool listShown() const;
    bool pagingBarShown() const;
    RowListView* list() const { return list_; }

private:
    void update();

    QWidget* emptyState_;
    ListLoadFailureState* failureState_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    RowListView* list_;
    LinearProgressLine* pagingBar_;
    ShimmerLoadingList* shimmer_;
    bool hasRows_ = false;
    bool fullScreen_ = false;
    bool failed_ = false;
    Subscription fullScreenSub_;
    Subscription failureSub_;
    Subscription pagingSub_;
};

// A thin indeterminate progress line (the paging bar).
class LinearProgressLine : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgressLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int timer_ = 0;
    int phase_ = 0;
};
