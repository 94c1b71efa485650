/*
 * Lets a user see the fax lines the page's controller publishes and open one for editing. The
 * constructor stacks the rows and an empty picture, then listens to the loading flag and the list;
 * followLoadFailure, called separately, adds a third layer for a failed load. Each listener stores
 * what it heard and ends in updateEmpty, which picks the visible layer from that shared state. A
 * saved edit changes no row itself: it asks for a reload, and the rows follow when a new list is
 * published.
 */
#include "ui/fax/fax_config_tab_body.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "res/theme/quorvix_colors.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_refresh_button.h"
#include "ui/base/desktop/desktop_row_action.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/list_view/list_load_failure_state.h"
#include "ui/base/text/tx_text.h"
#include "ui/call_history/call_history_view_parts.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/fax/edit_fax_configuration_page.h"
#include "ui/fax/fax_glyphs.h"
#include "ui/fax/fax_list_tab.h"
#include "utils/app_utils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Dereferences the global pointer at each call, so the strings must be set before a row or the tab
// is built, and a later call picks up a changed language.
const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The 1.5 px line under a row, in the bar colour.
class RowLine : public QWidget {
public:
    // Widget heights are whole pixels, so 2 are reserved for the 1.5 that paintEvent fills.
    explicit RowLine(QWidget* parent) : QWidget(parent) { setFixedHeight(2); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The colour is looked up at each paint, so a repaint is enough to follow a theme change.
        p.fillRect(QRectF(0, 0, width(), 1.5), QuorvixColorsX::colors(this).barBackground);
    }
};

// One fax line: name, number, e-mail and the edit button.
class FaxLineRow : public QWidget {
public:
    // The number and e-mail labels start empty and are filled by retext at the end, which needs
    // both labels and the edit button to exist. The name has no translated part, so it is set once
    // here.
    FaxLineRow(const FaxConfiguration& line, std::function<void()> onEdit, QWidget* parent)
        : QWidget(parent), line_(line)
    {
        setObjectName(QStringLiteral("FaxLineRow"));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(10);
        auto* row = new QHBoxLayout();
        row->setContentsMargins(25, 10, 25, 0);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(5);
        TXText::Style nameStyle;
        nameStyle.size = 18;
        nameStyle.themeColor = &QuorvixColors::textPrimary;
        name_ = new TXText(line.faxCallerIdName.value_or(QString()), nameStyle, this);
        name_->setMinimumHeight(24);
        TXText::Style detail;
        detail.size = 14;
        detail.themeColor = &QuorvixColors::textSecondary;
        number_ = new TXText(QString(), detail, this);
        email_ = new TXText(QString(), detail, this);
        texts->addWidget(name_);
        texts->addWidget(number_);
        texts->addWidget(email_);
        row->addLayout(texts, 1);
        edit_ = new DesktopRowAction(FaxGlyphs::edit(), S().editFaxConfigTitle(), std::move(onEdit), this);
        row->addWidget(edit_, 0, Qt::AlignVCenter);
        outer->addLayout(row);
        // Added to the outer layout rather than the row, so the line spans the full width without
        // the 25 px side margins.
        outer->addWidget(new RowLine(this));
        retext();
    }

    void retext()
    {
        number_->setText(S().faxNumber() + QStringLiteral(": ")
                         + AppUtils::showPhoneNumberInFormat(line_.faxCallerIdNumber));
        // A line without an e-mail address still shows the label and the colon, with nothing after
        // them.
        email_->setText(S().faxEmail() + QStringLiteral(": ") + line_.faxEmail.value_or(QString()));
        edit_->setToolTip(S().editFaxConfigTitle());
    }

private:
    // An own copy, because retext needs the number and the address again after the list that built
    // the row is gone.
    FaxConfiguration line_;
    TXText* name_;
    TXText* number_;
    TXText* email_;
    DesktopRowAction* edit_;
};

}  // namespace

// The widgets are built before anything is listened to, since the callbacks at the end use the
// rows layout, the scroll area and the empty state, and a subject may call back as soon as it is
// listened to.
FaxConfigTabBody::FaxConfigTabBody(BehaviorSubject<QList<FaxConfiguration>>& configurations,
                                   std::function<void()> reload, BehaviorSubject<bool>& loading,
                                   std::function<void(std::function<void()> done)> refresh, QWidget* parent)
    : QWidget(parent), reload_(std::move(reload)), refresh_(std::move(refresh))
{
    setObjectName(QStringLiteral("FaxConfigTabBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(14, 10, 14, 4);
    bar->addStretch(1);
    auto* refreshButton = new DesktopRefreshButton(
        [this] {
            return CallHistoryViewParts::futureOf([this](std::function<void()> done) {
                // The button waits for `done`, so without a refresh function it is called at once;
                // otherwise the wait would not end.
                if (refresh_) refresh_(std::move(done));
                else done();
            });
        },
        this);
    bar->addWidget(refreshButton);
    column->addLayout(bar);

    auto* stack = new QWidget(this);
    auto* layers = new QStackedLayout(stack);
    layers_ = layers;
    // StackAll lets layers be shown and hidden independently; the default mode shows just the
    // current one and would work against updateEmpty.
    layers->setStackingMode(QStackedLayout::StackAll);
    scroll_ = new QScrollArea(stack);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("faxLinesContent"));
    scroll_->viewport()->setObjectName(QStringLiteral("faxLinesViewport"));
    // The selectors match the two object names set above; renaming either brings back an opaque
    // background.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, #faxLinesViewport, #faxLinesContent"
                                          " { background: transparent; border: none; }"));
    rowsLayout_ = new QVBoxLayout(content);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // The stretch stays last and takes the spare height, so a few rows sit at the top. showList
    // inserts by index in front of it.
    rowsLayout_->addStretch(1);
    // The content was created without a parent; the scroll area takes ownership here.
    scroll_->setWidget(content);
    scroll_->viewport()->setAutoFillBackground(false);
    empty_ = new CallHistoryViewParts::EmptyState(
        [](QPainter& p, const QRectF& box, const QWidget* view) {
            paintFaxEmptyPicture(p, box, view, FaxGlyphs::fax());
        },
        QSize(120, 120), [] { return S().noFaxConfiguration(); }, [] { return S().noFaxConfigurationInfo(); });
    layers->addWidget(empty_);
    layers->addWidget(scroll_);
    column->addWidget(stack, 1);
    // Hidden at first, so the tab does not report an empty list before one has been published.
    empty_->hide();

    overlay_ = new LoadingFullPageWidget(loading, this, S().loadingFaxConfiguration());

    loadingSub_ = loading.listen([this](bool busy) {
        loading_ = busy;
        updateEmpty();
    });
    listSub_ = configurations.listen([this](const QList<FaxConfiguration>& lines) {
        // Differs from testing shown_, which is also empty before the first list arrives; this
        // turns true only after an empty list was really published.
        lastEmpty_ = lines.isEmpty();
        showList(lines);
        updateEmpty();
    });
}

FaxConfigTabBody::~FaxConfigTabBody()
{
    listSub_.cancel();
    loadingSub_.cancel();
}

// Rebuilds all rows. The old ones go through deleteLater, since one of them may still be handling
// an event, and so stay in the layout for a moment. New rows are inserted at 0, 1, 2 and so on,
// ahead of them: two old and three new rows give new, new, new, old, old, stretch until the event
// loop deletes the old ones.
void FaxConfigTabBody::showList(const QList<FaxConfiguration>& lines)
{
    for (QWidget* row : std::as_const(rows_)) row->deleteLater();
    rows_.clear();
    shown_ = lines;
    for (int i = 0; i < lines.size(); ++i) {
        const FaxConfiguration line = lines[i];
        // The line is captured by value, so the button edits the line its row displays even after
        // shown_ has been replaced.
        auto* row = new FaxLineRow(line, [this, line] { edit(line); }, scroll_->widget());
        rowsLayout_->insertWidget(i, row);
        rows_ << row;
    }
}

// The layer is made on the first call only and reused by a later one. Until then failureState_ is
// null, which updateEmpty and loadFailureShown allow for.
void FaxConfigTabBody::followLoadFailure(BehaviorSubject<std::optional<AppError>>& failure)
{
    if (!failureState_) {
        failureState_ = new ListLoadFailureState();
        layers_->addWidget(failureState_);
        failureState_->hide();
    }
    failureSub_ = failure.listen([this](const std::optional<AppError>& why) {
        failed_ = why.has_value();
        failureState_->setFailure(why);
        updateEmpty();
    });
}

// Rows win over a failure, and a failure wins over the empty picture. When not loading, no rows
// with a failure shows the failure, an empty list without one shows the empty picture, and two
// rows with a failed reload keep just the rows. Loading hides both pictures but leaves existing
// rows in place.
void FaxConfigTabBody::updateEmpty()
{
    const bool failed = failed_ && shown_.isEmpty();
    empty_->setVisible(!loading_ && lastEmpty_ && !failed);
    if (failureState_) failureState_->setVisible(!loading_ && failed);
    scroll_->setVisible(!shown_.isEmpty());
}

bool FaxConfigTabBody::emptyStateShown() const
{
    // isHidden reads this widget's own flag, so the answer holds even while the whole tab is off
    // screen, where isVisible would be false.
    return !empty_->isHidden();
}

bool FaxConfigTabBody::loadFailureShown() const
{
    return failureState_ && !failureState_->isHidden();
}

QWidget* FaxConfigTabBody::rowWidget(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row] : nullptr;
}

void FaxConfigTabBody::edit(const FaxConfiguration& configuration)
{
    // The form may outlive the tab; the guarded pointer turns null then and the result is dropped.
    QPointer<FaxConfigTabBody> self(this);
    NavigationUtils::push(this, new EditFaxConfigurationPage(configuration), [self](const QVariant& result) {
        // The type is checked before the value because QVariant converts other types too: an int 1
        // would pass toBool but does not count as a saved edit.
        if (self && result.typeId() == QMetaType::Bool && result.toBool() && self->reload_) self->reload_();
    });
}

void FaxConfigTabBody::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    // The cast holds because showList puts nothing but FaxLineRow objects into rows_.
    for (QWidget* row : std::as_const(rows_)) static_cast<FaxLineRow*>(row)->retext();
}
