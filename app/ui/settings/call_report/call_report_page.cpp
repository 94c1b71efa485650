/*
 * Builds the report page and ties it to its controller: the streams fill the cards, the table and
 * the error messages, while the chip and the round button start loads. range_ holds the selected
 * range and is the index for both the chip's label and the request. The constructor creates the
 * widgets, then fills in the texts, then subscribes, and asks for the first load last. Resizing
 * sets the card widths, the table's base width and the button's place, and a language change sets
 * the texts again.
 */
#include "ui/settings/call_report/call_report_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_page_bar.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/sheet_title.h"
#include "ui/settings/call_report/call_report_card.h"
#include "ui/settings/call_report/call_report_figures.h"
#include "ui/settings/call_report/call_report_glyphs.h"
#include "ui/settings/call_report/call_report_period.h"
#include "ui/settings/call_report/call_report_range_chip.h"
#include "ui/settings/call_report/call_report_range_dialog.h"
#include "ui/settings/call_report/call_report_table.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Looked up through the delegate's pointer at each call rather than kept, so texts set again after
// a language change come from the strings then current.
const StringsBase& reportStrings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

constexpr int kFilterBarHeight = 50;
constexpr int kFabSize = 56;
constexpr int kFabMargin = 16;
// Room kept free under the content for the round button.
constexpr int kBottomRoom = 70;
constexpr qreal kCardShare = 0.45;
constexpr int kCardGap = 2;

// The round refresh button floating at the bottom right.
class RefreshFab : public QAbstractButton {
public:
    explicit RefreshFab(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(kFabSize, kFabSize);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = QuorvixColorsX::colors(this).primary;
        if (isDown()) fill = fill.darker(115);
        else if (underMouse()) fill = fill.lighter(110);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        // The shadow is an ellipse of the same 52 by 52 size as the disc, 3 px lower, so only its
        // lower edge shows.
        p.drawEllipse(QRectF(rect()).adjusted(2, 4, -2, 0));
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()).adjusted(2, 1, -2, -3));
        // The disc spans 1 to 53 vertically, with its centre at 27. The icon is moved up by 1 to
        // start at 15, which puts its centre at 27 as well.
        DesktopGlyph::refresh().paint(p, QRectF((width() - 24) / 2.0, (height() - 24) / 2.0 - 1, 24, 24), Qt::white);
    }
    // The fill depends on underMouse(), so entering and leaving each ask for a repaint.
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

// The bar under the title: "Filter" at the left and the range chip at the right.
class FilterBar : public QWidget {
public:
    explicit FilterBar(QWidget* parent) : QWidget(parent) { setFixedHeight(kFilterBarHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QuorvixColorsX::colors(this).barBackground);
    }
};

// The order is the range index that CallReportPeriod::of() switches on, from 0 for today to 5 for
// the year to date. Moving a label without its case would show one period under another's name.
QStringList rangeLabelsNow()
{
    const StringsBase& s = reportStrings();
    return {s.today(), s.yesterday(), s.last7Days(), s.thisMonth(), s.last30Days(), s.yearToDate()};
}

QStringList tableHeaderNow()
{
    const StringsBase& s = reportStrings();
    return {s.extension(), s.call(), s.inbound(), s.outbound()};
}

}  // namespace

// The order of the steps matters: retext() and showTotals() use the title, chip, table, cards and
// round button without null checks, so they run after all of these exist.
CallReportPage::CallReportPage(QWidget* parent)
    : QWidget(parent), StateWithBloC<CallReportBloC>("CallReportPage"), labels_(rangeLabelsNow())
{
    setObjectName(QStringLiteral("CallReportPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new DesktopPageBar(this);
    TXText::Style titleStyle;
    titleStyle.size = 18;
    titleStyle.weight = 700;
    titleStyle.alignment = Qt::AlignCenter;
    titleStyle.maxLines = 1;
    titleStyle.themeColor = &QuorvixColors::textPrimary;
    title_ = new TXText(QString(), titleStyle, bar);
    SheetTitle::place(bar, title_);
    outer->addWidget(bar);

    // Everything under the title bar; the loading layer covers it all.
    body_ = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);

    auto* filterBar = new FilterBar(body_);
    auto* filterRow = new QHBoxLayout(filterBar);
    filterRow->setContentsMargins(16, 0, 16, 0);
    TXText::Style filterStyle;
    filterStyle.size = 14;
    filterStyle.themeColor = &QuorvixColors::textSecondary;
    filterLabel_ = new TXText(QString(), filterStyle, filterBar);
    filterRow->addWidget(filterLabel_, 1);
    chip_ = new CallReportRangeChip(filterBar);
    connect(chip_, &QAbstractButton::clicked, this, [this] { openRangeDialog(); });
    filterRow->addWidget(chip_, 0, Qt::AlignVCenter);
    bodyColumn->addWidget(filterBar);

    scroll_ = new QScrollArea(body_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The object names are what the style sheet below selects. They limit the transparent
    // background to the scroll area, its viewport and the content, so the page's own fill shows
    // through and the cards keep their look.
    scroll_->viewport()->setObjectName(QStringLiteral("callReportViewport"));
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, #callReportViewport, #callReportContent"
                                          " { background: transparent; border: none; }"));
    // Created without a parent; setWidget() further down hands it to the scroll area, which then
    // owns it.
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("callReportContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, kBottomRoom);
    column->setSpacing(0);

    // The eight cards: two rows, each of two columns of two cards.
    struct CardLook {
        const char* label;
        QuorvixColors::Slot color;
        bool timer;
        int row;
        int column;
    };
    // The entries must stay in the order of the Card enum, because the cards are appended in this
    // order and later looked up by enum value. The row and column only decide the place in the
    // grid.
    const CardLook looks[CardCount] = {
        {"Calls Received", &QuorvixColors::highlight, false, 0, 0},
        {"Average Talk Time", &QuorvixColors::highlight, true, 1, 0},
        {"Calls Answered", &QuorvixColors::success, false, 0, 1},
        {"Longest Talk Time", &QuorvixColors::success, true, 1, 1},
        {"Missed Calls", &QuorvixColors::error, false, 2, 0},
        {"Average Wait Time", &QuorvixColors::error, true, 3, 0},
        {"Calls in Waiting List", &QuorvixColors::amber, false, 2, 1},
        {"Longest Wait Time", &QuorvixColors::amber, true, 3, 1},
    };
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(kCardGap);
    grid->setVerticalSpacing(kCardGap);
    for (const CardLook& look : looks) {
        auto* card = new CallReportCard(QString::fromLatin1(look.label), look.color,
                                        look.timer ? CallReportGlyphs::timer() : DesktopGlyph(), content);
        // The second row of cards keeps a little more room from the first.
        grid->addWidget(card, look.row + (look.row >= 2 ? 1 : 0), look.column);
        cards_ << card;
    }
    // Grid row 2 holds no card, since looks with row 2 or 3 go to grid rows 3 and 4. Its minimum
    // height makes the gap between the two groups.
    grid->setRowMinimumHeight(2, 10);
    auto* gridRow = new QHBoxLayout();
    gridRow->addStretch(1);
    gridRow->addLayout(grid);
    gridRow->addStretch(1);
    column->addLayout(gridRow);

    column->addSpacing(24);
    TXText::Style headingStyle;
    headingStyle.size = 18;
    headingStyle.weight = 600;
    headingStyle.themeColor = &QuorvixColors::primary;
    heading_ = new TXText(QString(), headingStyle, content);
    auto* headingRow = new QHBoxLayout();
    headingRow->setContentsMargins(16, 0, 16, 0);
    headingRow->addWidget(heading_);
    column->addLayout(headingRow);
    column->addSpacing(10);
    table_ = new CallReportTable(content);
    column->addWidget(table_);
    column->addStretch(1);
    scroll_->setWidget(content);
    bodyColumn->addWidget(scroll_, 1);
    outer->addWidget(body_, 1);

    // The layer is a child of body_, not of the page, so the title bar stays uncovered while
    // loading.
    loading_ = new LoadingFullPageWidget(bloc->isLoadingStream(), body_, QString(),
                                         DesktopUI::alpha(QuorvixColorsX::colors(this).barBackground, 70));
    // The round button stays above the loading layer: a refresh is always possible.
    fab_ = new RefreshFab(this);
    fab_->setToolTip(reportStrings().refreshAction());
    connect(fab_, &QAbstractButton::clicked, this, [this] { refresh(); });

    // Sets the texts that were left empty while the widgets were built; a language change goes
    // through the same method.
    retext();
    showTotals();
    // The argument is ignored because showTotals() reads the stream itself, which lets the
    // constructor call it before anything has been published.
    totals_ = bloc->streamTotal().listen([this](const std::optional<ReportTotalModel>&) { showTotals(); });
    // An empty optional is passed on as it is, so the table can tell unknown rows from a period
    // without rows.
    rows_ = bloc->streamExtension().listen([this](const std::optional<CallReportBloC::ExtensionRows>& rows) {
        table_->setRows(rows);
    });
    errors_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    // Comes after the subscriptions, so that the listeners are in place for whatever this load
    // publishes.
    bloc->loadData(range_);
}

CallReportPage::~CallReportPage() = default;

void CallReportPage::retext()
{
    labels_ = rangeLabelsNow();
    title_->setText(reportStrings().callSummary());
    filterLabel_->setText(reportStrings().filterLabel());
    heading_->setText(reportStrings().extensionSummary());
    chip_->setText(labels_.value(range_));
    // The chip's text width may have changed, so the layout is told to ask for its size again.
    chip_->updateGeometry();
    table_->setHeader(tableHeaderNow());
    fab_->setToolTip(reportStrings().refreshAction());
}

// Tells three states apart: no value published yet gives zeros, a published empty value gives
// dashes, and a model gives its formatted figures.
void CallReportPage::showTotals()
{
    // Zeros until the first answer; unknown figures after a failed load.
    const std::optional<ReportTotalModel> shown = bloc->streamTotal().hasValue()
                                                      ? bloc->streamTotal().value()
                                                      : std::optional<ReportTotalModel>(ReportTotalModel::zero());
    using F = CallReportFigures;
    // Takes the field as a pointer to member, so one helper serves all the cards; the flag chooses
    // between duration and count formatting.
    auto set = [&](Card card, const std::optional<double> ReportTotalModel::*field, bool duration) {
        QString text = F::unknown();
        if (shown) text = duration ? F::duration((*shown).*field) : F::count((*shown).*field);
        cards_[card]->setValue(text);
    };
    set(Received, &ReportTotalModel::callsReceived, false);
    set(AverageTalk, &ReportTotalModel::averageTalk, true);
    set(Answered, &ReportTotalModel::callsAnswered, false);
    set(LongestTalk, &ReportTotalModel::longestTalk, true);
    set(Missed, &ReportTotalModel::callsMissed, false);
    set(AverageWait, &ReportTotalModel::averageWait, true);
    set(Waiting, &ReportTotalModel::callsWaiting, false);
    set(LongestWait, &ReportTotalModel::longestWait, true);
}

void CallReportPage::openRangeDialog()
{
    // The dialog's callback holds a guarded pointer, which becomes null when the page is
    // destroyed, so a late choice is ignored.
    QPointer<CallReportPage> self(this);
    showCallReportRangeDialog(this, labels_, range_, [self](int index) {
        if (self) self->selectRange(index);
    });
}

void CallReportPage::selectRange(int index)
{
    // Rejects indexes outside the known ranges before they reach the labels or the controller.
    // Choosing the current range again does nothing; refresh() is the way to reload it.
    if (index < 0 || index >= CallReportPeriod::kRangeCount || index == range_) return;
    range_ = index;
    chip_->setText(labels_.value(range_));
    chip_->updateGeometry();
    bloc->loadData(range_);
}

// The range is unchanged, so the controller leaves the present figures on screen until the new
// ones arrive.
void CallReportPage::refresh()
{
    bloc->loadData(range_);
}

QString CallReportPage::cardLabel(Card card) const
{
    // value() gives a null pointer for an index outside the list, such as CardCount, and the
    // result is then an empty string.
    return cards_.value(card) ? cards_[card]->label() : QString();
}

QString CallReportPage::cardValue(Card card) const
{
    return cards_.value(card) ? cards_[card]->value() : QString();
}

QList<QStringList> CallReportPage::tableCells() const
{
    return table_->cells();
}

QString CallReportPage::chipText() const
{
    return chip_->text();
}

QAbstractButton* CallReportPage::rangeChip() const
{
    return chip_;
}

QAbstractButton* CallReportPage::refreshButton() const
{
    return fab_;
}

QWidget* CallReportPage::loadingLayer() const
{
    return loading_;
}

void CallReportPage::layoutWidths()
{
    // Each card takes 45% of the page: at 1000 px that is 450, so a pair with its 2 px gap fills
    // 902. At 150 px the share is 67 and the lower limit of 80 applies.
    const int cardWidth = static_cast<int>(width() * kCardShare);
    for (CallReportCard* card : cards_) card->setFixedWidth(std::max(80, cardWidth));
    table_->setColumnBase(width());
    // The button belongs to no layout, so it is placed by hand at every resize. On a page 600 px
    // wide its left edge is at 600 - 56 - 16 = 528.
    fab_->move(width() - kFabSize - kFabMargin, height() - kFabSize - kFabMargin);
    // Keeps the button above body_, its sibling, and so above the loading layer inside it.
    fab_->raise();
}

void CallReportPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutWidths();
}

void CallReportPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void CallReportPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // This fill is the background seen behind the transparent scroll area.
    p.fillRect(rect(), QuorvixColorsX::colors(this).cardBackground);
}

// Each call creates a new page, whose constructor already starts loading today's figures.
void openCallReportPage(QWidget* from)
{
    NavigationUtils::push(from, new CallReportPage());
}
