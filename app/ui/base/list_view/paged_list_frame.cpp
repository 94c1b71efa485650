#include "ui/base/list_view/paged_list_frame.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/list/shimmer_loading_list.h"
#include "ui/base/list_view/list_load_failure_state.h"
#include "ui/base/list_view/row_list_view.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

PagedListFrame::PagedListFrame(QWidget* searchBar, RowListView* list, QWidget* emptyState,
                               BehaviorSubject<bool>& fullScreenLoading, BehaviorSubject<bool>& paging, int shimmerTop,
                               QWidget* parent)
    : QWidget(parent), emptyState_(emptyState), list_(list)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    // The empty state takes the list's place under the search bar.
    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    if (searchBar) columnLayout->addWidget(searchBar);
    columnLayout->addWidget(list_, 1);
    emptyState_->setParent(column);
    columnLayout->addWidget(emptyState_, 1);
    column_ = columnLayout;
    // Keeps the search bar at the top while neither is shown.
    columnLayout->addStretch(0);
    grid->addWidget(column, 0, 0);

    pagingBar_ = new LinearProgressLine(this);
    grid->addWidget(pagingBar_, 0, 0, Qt::AlignBottom);
    pagingBar_->hide();

    shimmer_ = new ShimmerLoadingList(fullScreenLoading, shimmerTop, this);
    grid->addWidget(shimmer_, 0, 0);
    // Clicks reach the search bar above the placeholder rows.
    shimmer_->setAttribute(Qt::WA_TransparentForMouseEvents);

    fullScreenSub_ = fullScreenLoading.listen([this](bool loading) {
        fullScreen_ = loading;
        update();
    });
    pagingSub_ = paging.listen([this](bool loading) { pagingBar_->setVisible(loading); });
    update();
}

void PagedListFrame::setHasRows(bool hasRows)
{
    hasRows_ = hasRows;
    update();
}

void PagedListFrame::followLoadFailure(BehaviorSubject<std::optional<AppError>>& failure)
{
    if (!failureState_) {
        failureState_ = new ListLoadFailureState(column_->parentWidget());
        failureState_->hide();
        // In the empty state's place, above the stretch that keeps the
        // search bar at the top.
        column_->insertWidget(column_->indexOf(emptyState_) + 1, failureState_, 1);
    }
    failureSub_ = failure.listen([this](const std::optional<AppError>& why) {
        failed_ = why.has_value();
        failureState_->setFailure(why);
        update();
    });
}

void PagedListFrame::update()
{
    const bool failed = failed_ && !hasRows_;
    emptyState_->setVisible(!fullScreen_ && !hasRows_ && !failed);
    if (failureState_) failureState_->setVisible(!fullScreen_ && failed);
    list_->setVisible(!fullScreen_ && hasRows_);
}

bool PagedListFrame::emptyStateShown() const
{
    return !emptyState_->isHidden();
}

bool PagedListFrame::loadFailureShown() const
{
    return failureState_ && !failureState_->isHidden();
}

bool PagedListFrame::listShown() const
{
    return !list_->isHidden();
}

bool PagedListFrame::pagingBarShown() const
{
    return !pagingBar_->isHidden();
}

LinearProgressLine::LinearProgressLine(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LinearProgressLine::showEvent(QShowEvent* event)
{
    if (!timer_) timer_ = startTimer(16);
    QWidget::showEvent(event);
}

void LinearProgressLine::hideEvent(QHideEvent* event)
{
    if (timer_) killTimer(timer_);
    timer_ = 0;
    QWidget::hideEvent(event);
}

void LinearProgressLine::timerEvent(QTimerEvent*)
{
    phase_ = (phase_ + 1) % 90;
    QWidget::update();
}

void LinearProgressLine::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), DesktopUI::alpha(c.primary, 20));
    const qreal w = width();
    const qreal segment = w * 0.3;
    const qreal x = -segment + (w + segment) * (phase_ / 90.0);
    p.fillRect(QRectF(x, 0, segment, height()), c.primary);
}
