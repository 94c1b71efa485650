/*
 * Asks for further pages from two triggers: the list reaching its end, and a visible list too
 * short to scroll. Showing or resizing the tab repeats the short-list check, deferred through the
 * event loop so that it sees the new layout.
 */
#include "ui/billing/billing_tabs/paged_billing_tab.h"

#include "ui/base/list_view/row_list_view.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>

void PagedBillingTab::followPaging(RowListView* list, More more, MayHaveMore mayHaveMore)
{
    pagedList_ = list;
    more_ = std::move(more);
    mayHaveMore_ = std::move(mayHaveMore);
    connect(list, &RowListView::reachedEnd, this, [this] {
        if (more_) more_();
    });
}

void PagedBillingTab::askMoreSoon()
{
    // Once the rows are laid out.
    QPointer<PagedBillingTab> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->askMoreIfShort();
    });
}

void PagedBillingTab::askMoreIfShort()
{
    if (!pagedList_ || !isVisible() || !pagedList_->isVisible()) return;
    if (pagedList_->verticalScrollBar()->maximum() > 0) return;
    // A short list asks only if `mayHaveMore_` is set and agrees, which ends the repeated asking
    // once no page is left.
    if (mayHaveMore_ && mayHaveMore_() && more_) more_();
}

void PagedBillingTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    askMoreSoon();
}

void PagedBillingTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    askMoreSoon();
}
