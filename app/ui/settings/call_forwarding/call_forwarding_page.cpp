/*
 * Shows the controller's rows as a list of switches and turns their requests into saves. Switching
 * off is saved at once; switching on opens the number popup, whose Save puts the number on the row
 * and then saves it. Each publication of the rows rebuilds the list, so a switch shows what the
 * row holds after the answer. A successful save also sets `saved_`, which the page hands back
 * through the navigation when it closes.
 */
#include "ui/settings/call_forwarding/call_forwarding_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/call_forwarding/forwarding_number_sheet.h"
#include "ui/base/desktop/desktop_glyph_view.h"
#include "ui/settings/settings_glyphs.h"
#include "ui/base/desktop/desktop_hairline.h"
#include "ui/settings/settings_sheet.h"
#include "ui/settings/settings_switch.h"
#include "utils/app_utils.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

CallForwardingPage::CallForwardingPage(std::shared_ptr<QList<Destination>> destinations, QWidget* parent)
    : QWidget(parent), StateWithBloC<CallForwardingBloC>("CallForwardingPageState"),
      number_(new TextEditingController(this))
{
    setObjectName(QStringLiteral("CallForwardingPage"));
    const SettingsSheet::Frame frame = SettingsSheet::frame(this);
    title_ = frame.title;
    title_->setText(strings().callForwardingPageTitle());
    frame.column->setContentsMargins(4, 8, 4, 24);
    rowsBox_ = new QWidget(frame.body);
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    frame.column->addWidget(rowsBox_);
    frame.column->addStretch(1);
    new LoadingFullPageWidget(bloc->isLoadingStream(), frame.scroll);

    // The three listeners are in place before the load at the end of the constructor, which
    // publishes the first rows.
    rowsSub_ = bloc->stream().listen([this](const CallForwardingBloC::Rows& rows) { showRows(rows); });
    savedSub_ = bloc->savedStream().listen([this](const bool& saved) {
        if (!saved) return;
        // Stays set for the rest of the visit: a later refused change does not undo the earlier
        // save.
        saved_ = true;
        AppToast::Options options;
        options.gravity = ToastView::Gravity::bottom;
        options.toastLength = AppToast::Length::longLength;
        AppToast::showToast(strings().callForwardingExtraInfo(), options);
    });
    errorSub_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        // A null or empty message shows nothing.
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    bloc->loadForwardingConfigs(std::move(destinations));
}

CallForwardingPage::~CallForwardingPage() = default;

QList<SettingsSwitch*> CallForwardingPage::switches() const
{
    return switches_;
}

// Rebuilds the list from nothing at each publication; null rows leave it empty.
void CallForwardingPage::showRows(const CallForwardingBloC::Rows& rows)
{
    // takeAt() hands the item over, so it is deleted here. Its widget is only scheduled for
    // deletion: a save that fails at once publishes the rows while the signal of a switch in this
    // very list is still being handled, and deleting that switch directly would crash.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The old switches are about to be deleted, so switches() must not return them any longer.
    switches_.clear();
    if (!rows) return;
    for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
        const ForwardingModel& model = (*rows)[static_cast<size_t>(i)];
        auto* row = new QWidget(rowsBox_);
        auto* block = new QVBoxLayout(row);
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(0);
        auto* line = new QHBoxLayout();
        line->setContentsMargins(20, 12, 20, 0);
        line->setSpacing(14);
        line->addWidget(new DesktopGlyphView(SettingsGlyphs::forwarding(), 20, &QuorvixColors::primary, row), 0,
                        Qt::AlignVCenter);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        // Without a description the row shows the number alone.
        if (model.destination.destinationDescription) {
            TXText::Style style;
            style.size = 14;
            style.maxLines = 1;
            texts->addWidget(new TXText(*model.destination.destinationDescription, style, row));
        }
        TXText::Style numberStyle;
        numberStyle.size = 16;
        numberStyle.maxLines = 1;
        numberStyle.themeColor = &QuorvixColors::textSecondary;
        texts->addWidget(
            new TXText(AppUtils::showPhoneNumberInFormat(model.destination.destinationNumber), numberStyle, row));
        line->addLayout(texts, 1);
        // The switch asks instead of deciding; its position comes from the row, so closing the
        // popup without saving changes no row.
        auto* toggle = new SettingsSwitch(row, SettingsSwitch::Mode::requestsOnly);
        toggle->showValue(model.active());
        // Captures the index, not the row, because `model` refers into a vector that may be
        // replaced. Switching off sends the row with the forwarding number it already has.
        connect(toggle, &SettingsSwitch::toggleRequested, this, [this, i](bool on) {
            if (on) openSheet(i);
            else bloc->saveCallForwarding(i, false);
        });
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        switches_.append(toggle);
        block->addLayout(line);
        block->addSpacing(20);
        block->addWidget(new DesktopHairline(0.5, row));
        rowsLayout_->addWidget(row);
    }
}

// An index outside the rows, or a call before any are loaded, opens nothing.
void CallForwardingPage::openSheet(int row)
{
    const auto& stream = bloc->stream();
    if (!stream.hasValue() || !stream.value() || row < 0 || row >= static_cast<int>(stream.value()->size())) return;
    // A copy, empty when the row has no forwarding number, so the popup does not depend on the
    // row's lifetime.
    const QString current =
        (*stream.value())[static_cast<size_t>(row)].destination.ringGroupForwardDestination.value_or(QString());
    QPointer<CallForwardingPage> self(this);
    showQModalBottomSheet2(
        this,
        [self, row, current]() -> QWidget* {
            auto* sheet = new ForwardingNumberSheet(self->number_, current, [self, row](const QString& number) {
                if (!self) return;
                // Checked again because the rows may have changed while the popup was open.
                const auto& rows = self->bloc->stream();
                if (!rows.hasValue() || !rows.value() || row >= static_cast<int>(rows.value()->size())) return;
                (*rows.value())[static_cast<size_t>(row)].setValue(number);
                // The number has to be on the row before this call, since the controller copies
                // the row's destination into the request.
                self->bloc->saveCallForwarding(row, true, [self, row] {
                    // Stored: the popup closes. Refused: it stays with the
                    // number typed, under the reason.
                    if (!self || !self->sheet_) return;
                    const auto& shown = self->bloc->stream();
                    if (!shown.hasValue() || !shown.value() || row >= static_cast<int>(shown.value()->size())) return;
                    // The row has been settled by now, so its status tells the outcome: after
                    // switching on, "true" means stored and "false" refused. The error is
                    // published before this callback runs, so its snackbar can already be found
                    // and the popup lifted above it.
                    if ((*shown.value())[static_cast<size_t>(row)].active()) NavigationUtils::pop(self->sheet_);
                    else if (SnackBarView* notice = SnackBarView::shownIn(self->window()))
                        self->sheet_->keepAbove(notice);
                });
            });
            // A guarded pointer: it turns null by itself when the popup is destroyed.
            self->sheet_ = sheet;
            return sheet;
        },
        std::function<QColor()>([] { return QColor(Qt::transparent); }));
}

// Closing takes two passes. The first close event is ignored and a pop with the result is queued;
// once `closing_` is set, a further close event is accepted. Without the flag, each close would be
// refused and queue another pop.
void CallForwardingPage::closeEvent(QCloseEvent* event)
{
    // Whatever closes the page, it closes with whether something was saved.
    if (closing_) {
        event->accept();
        return;
    }
    event->ignore();
    closing_ = true;
    QPointer<CallForwardingPage> self(this);
    // The zero timer lets this handler return before the navigation starts to take the page down.
    QTimer::singleShot(0, this, [self] {
        // `saved_` is read when the timer fires, so a save answered in between still counts.
        if (self) NavigationUtils::pop(self, self->saved_);
    });
}

void CallForwardingPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the title needs new text: the rows show descriptions and numbers, which are data.
    if (event->type() == QEvent::LanguageChange) title_->setText(strings().callForwardingPageTitle());
}

void CallForwardingPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
