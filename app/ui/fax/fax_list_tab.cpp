/*
 * Shows one stream of faxes as a searchable list and keeps the built rows, so that painting and
 * hit tests need not build them again. A new list from the stream goes into the model, whose
 * signals drop or shift the kept rows, and rowAt() builds what is missing when the delegate asks.
 * The same delivery restarts or stops the fading of in-progress icons and checks whether the view
 * needs another page. Searches, refreshes, paging and row actions leave through the callbacks in
 * Inputs.
 */
#include "ui/fax/fax_list_tab.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "res/theme/quorvix_colors.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/desktop/desktop_format.h"
#include "ui/call_history/call_history_view_parts.h"
#include "ui/fax/fax_row_delegate.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A fade lasts 1000 ms at a tick of 50 ms, so the opacity moves in about 20 steps of 0.05.
constexpr int kPulseTickMs = 50;
constexpr int kPulseFlipMs = 1000;

}  // namespace

// Centres the largest disc that fits the box and gives the glyph half its side: a 120 by 120 box
// holds a 120 disc and a 60 glyph. The painter's state is saved and restored, so the caller's pen,
// brush and hints survive.
void paintFaxEmptyPicture(QPainter& p, const QRectF& box, const QWidget* view, const DesktopGlyph& glyph)
{
    const auto& c = QuorvixColorsX::colors(view);
    const qreal side = std::min(box.width(), box.height());
    const QRectF disc(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = c.primary;
    fill.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(disc);
    const qreal inner = side * 0.5;
    glyph.paint(p, QRectF(disc.center() - QPointF(inner / 2, inner / 2), QSizeF(inner, inner)), c.primary);
    p.restore();
}

// The list, pageLoading and fullLoading pointers are dereferenced without a check and must be set;
// failure may stay null. Until the stream is listened to, the model is empty, so rowAt() returns
// before it reads terms_, which is created after the delegate.
FaxListTab::FaxListTab(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    model_ = new ListRowsModel<FaxModel>(
        [this](const FaxModel& fax) { return in_.rowOf(fax, QString()).title; }, this);
    delegate_ = new FaxRowDelegate([this](int row) { return rowAt(row); }, this);
    list_ = new RowListView();
    list_->setModel(model_);
    list_->setRowDelegate(delegate_);
    terms_ = new TextEditingController(this);
    search_ = new FilterWidget(
        terms_, [this] { if (in_.onSearch) in_.onSearch(terms_->text()); },
        CustomLocalizationsDelegate::stringsBase->faxSearch(),
        [this] {
            // With no refresh handler, done is called at once, so the refresh does not stay
            // pending.
            return CallHistoryViewParts::futureOf([this](std::function<void()> done) {
                if (in_.onRefresh) in_.onRefresh(std::move(done));
                else done();
            });
        });
    // A copy for the closure, which then does not depend on this tab.
    const DesktopGlyph glyph = in_.emptyGlyph;
    empty_ = new CallHistoryViewParts::EmptyState(
        [glyph](QPainter& p, const QRectF& box, const QWidget* view) { paintFaxEmptyPicture(p, box, view, glyph); },
        QSize(120, 120), in_.emptyTitle, in_.emptyInfo);
    frame_ = new PagedListFrame(search_, list_, empty_, *in_.fullLoading, *in_.pageLoading, 70, this);
    if (in_.failure) frame_->followLoadFailure(*in_.failure);
    column->addWidget(frame_);

    connect(model_, &QAbstractItemModel::modelReset, this, [this] { forgetRows(); });
    // Keeps built rows when a page is appended: with 50 kept and rows 50 to 74 inserted, 75 - 25
    // is 50, so 25 blanks go in. If the sizes disagree, for instance because rowAt() has already
    // resized the cache, everything is dropped.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (built_.size() == model_->rowCount() - (last - first + 1))
            built_.insert(first, last - first + 1, std::nullopt);
        else
            forgetRows();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        for (int row = from.row(); row <= to.row() && row < built_.size(); ++row) built_[row].reset();
    });
    connect(list_, &RowListView::reachedEnd, this, [this] {
        if (in_.onNextPage) in_.onNextPage();
    });
    // The button id is the FaxRow::Action value that FaxRowDelegate stored in it, hence the cast
    // back. The row is checked against the model's present count before it is used.
    connect(list_, &RowListView::buttonClicked, this, [this](int row, int buttonId, const QRect&) {
        if (row < 0 || row >= model_->rowCount() || !in_.onAction) return;
        in_.onAction(model_->rowAt(row), static_cast<FaxRow::Action>(buttonId));
    });

    pulseTimer_ = new QTimer(this);
    pulseTimer_->setInterval(kPulseTickMs);
    connect(pulseTimer_, &QTimer::timeout, this, [this] {
        // At 250 ms t is 0.25 and the opacity 0.75; at 1250 ms t is 1.25 and the opacity 0.25.
        const qint64 phase = pulseClock_.elapsed() % (2 * kPulseFlipMs);
        // Fully shown, fading out over a second, then back in.
        const qreal t = static_cast<qreal>(phase) / kPulseFlipMs;
        delegate_->setPulse(t < 1 ? 1 - t : t - 1);
        list_->viewport()->update();
    });
    pulseClock_.start();

    // Listening comes last because a behaviour subject can deliver its current value at once, and
    // the handler uses the model, the frame, the delegate and the timer.
    listSub_ = in_.list->listen([this](const QList<FaxModel>& faxes) {
        listEmpty_ = faxes.isEmpty();
        model_->setRows(faxes);
        frame_->setHasRows(!faxes.isEmpty());
        updatePulse();
        // A list that ends inside the view cannot be scrolled to its end.
        QTimer::singleShot(0, this, [this] { fillView(); });
    });
}

// The listener holds a bare pointer to this tab, so it must be cancelled before the members go.
FaxListTab::~FaxListTab()
{
    listSub_.cancel();
}

FaxRow FaxListTab::rowAt(int row) const
{
    if (row < 0 || row >= model_->rowCount()) return {};
    const QString terms = terms_->text();
    const QDate today = QDate::currentDate();
    // The day counts because date texts are relative to today: a row built before midnight would
    // read wrongly after it. The size test also catches removed rows, and after forgetRows() the
    // index below is in range.
    if (terms != builtTerms_ || today != builtDay_ || built_.size() != model_->rowCount()) {
        forgetRows();
        builtTerms_ = terms;
        builtDay_ = today;
    }
    std::optional<FaxRow>& kept = built_[row];
    if (!kept) {
        kept = in_.rowOf(model_->rowAt(row), terms);
        if (kept->date) kept->dateText = desktopRelativeDate(this, *kept->date);
    }
    return *kept;
}

void FaxListTab::forgetRows() const
{
    built_ = QList<std::optional<FaxRow>>(model_->rowCount());
}

// Each delivered list calls this again, so pages keep being requested until the rows overflow the
// view or mayHaveMore() says no. A hidden tab asks for nothing; showEvent() makes up for it.
void FaxListTab::fillView()
{
    if (!isVisible() || model_->isEmpty() || !in_.onNextPage || !in_.mayHaveMore || !in_.mayHaveMore()) return;
    if (list_->verticalScrollBar()->maximum() > 0) return;
    in_.onNextPage();
}

// One fax in progress is enough to run the timer. When it stops, the opacity goes back to 1, or
// the icon could stay half faded.
void FaxListTab::updatePulse()
{
    bool pulsing = false;
    for (const FaxModel& fax : model_->rows()) {
        if (fax.status && fax.status->id == FaxRows::kInProgress) {
            pulsing = true;
            break;
        }
    }
    if (pulsing && isVisible()) {
        if (!pulseTimer_->isActive()) pulseTimer_->start();
    } else {
        pulseTimer_->stop();
        delegate_->setPulse(1);
    }
}

void FaxListTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updatePulse();
    QTimer::singleShot(0, this, [this] { fillView(); });
}

void FaxListTab::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    pulseTimer_->stop();
}

void FaxListTab::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Kept rows hold texts and dates in the former language, so they are dropped before the
    // repaint.
    if (event->type() == QEvent::LanguageChange) {
        search_->setHint(CustomLocalizationsDelegate::stringsBase->faxSearch());
        forgetRows();
        list_->viewport()->update();
    }
}
