/*
 * Builds the calling-mode page and keeps its widgets in step with the bloc. The constructor lays
 * out the rows, subscribes to the bloc's streams and only then asks the bloc for its values, so
 * data comes in through the streams. A toggle travels the other way: the switch asks, the bloc
 * decides, and the stream sets what the switch shows. The call role read in the constructor
 * settles whether the two number rows can be opened. Pages opened from here report back through
 * callbacks, which make the bloc read its stored values again.
 */
#include "ui/settings/calling_mode/calling_mode_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/calling_mode/calling_details_cellular_page.h"
#include "ui/settings/calling_mode/calling_details_voip_page.h"
#include "ui/base/desktop/desktop_glyph_view.h"
#include "ui/settings/change_business_number_page.h"
#include "ui/settings/settings_glyphs.h"
#include "ui/base/desktop/desktop_hairline.h"
#include "ui/settings/settings_sheet.h"
#include "ui/settings/settings_switch.h"
#include "ui/settings/settings_tap_row.h"
#include "ui/verification_number/verification_flow.h"
#include "utils/app_utils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Follows the pointer on each call instead of keeping a reference, so retext() picks up whichever
// strings object is installed at that moment. The pointer must be set before a page is built.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// Creates a label with no text; retext() and the show methods fill it in. A `maxLines` of 0 leaves
// the line limit at the style's own default, and std::nullopt leaves the style without a theme
// colour.
TXText* text(qreal size, int weight, std::optional<QuorvixColors::Slot> color, QWidget* parent, int maxLines = 0)
{
    TXText::Style style;
    style.size = size;
    style.weight = weight;
    style.themeColor = color;
    if (maxLines > 0) style.maxLines = maxLines;
    return new TXText(QString(), style, parent);
}

// "View Details": a link in the primary colour.
SettingsTapRow* detailsLink(TXText** label, QWidget* parent)
{
    // The link itself is returned, while its label goes out through `label`, because retext()
    // needs the label later to set the translated words.
    auto* link = new SettingsTapRow(parent);
    auto* row = new QHBoxLayout(link);
    row->setContentsMargins(0, 2, 6, 2);
    *label = text(13, 600, &QuorvixColors::primary, link, 1);
    row->addWidget(*label);
    // Maximum stops the row from growing past its size hint, so the empty space beside the words
    // does not become part of the link.
    link->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return link;
}

// A calling-mode row: the texts at the left (the label, then what a page
// adds, then the "View Details" link) and the switch at the right.
struct ModeRow {
    QWidget* row = nullptr;
    // Holds the label at index 0 and the link at index 1 when modeRow() returns.
    QVBoxLayout* texts = nullptr;
    TXText* label = nullptr;
    SettingsTapRow* details = nullptr;
    TXText* detailsText = nullptr;
    SettingsSwitch* toggle = nullptr;
};

// The struct only carries pointers. The widgets are children of `row`, so they live as long as it
// does, and the caller still has to add `row` to its own layout.
ModeRow modeRow(QWidget* parent)
{
    ModeRow r;
    r.row = new QWidget(parent);
    auto* line = new QHBoxLayout(r.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // Has no parent until addLayout() below hangs it under the row's layout. The widgets put into
    // it already have the row as their parent.
    r.texts = new QVBoxLayout();
    r.texts->setSpacing(3);
    r.label = text(14, 400, std::nullopt, r.row, 2);
    r.texts->addWidget(r.label);
    r.details = detailsLink(&r.detailsText, r.row);
    r.texts->addWidget(r.details, 0, Qt::AlignLeft);
    line->addLayout(r.texts, 1);
    // The constructor sends toggleRequested to the bloc and sets the shown value from the bloc's
    // streams, so a change the bloc refuses is not shown as made.
    r.toggle = new SettingsSwitch(r.row, SettingsSwitch::Mode::requestsOnly);
    line->addWidget(r.toggle, 0, Qt::AlignVCenter);
    return r;
}

// A number row: leading glyph, a column of texts, the trailing chevron or
// lock.
struct NumberRow {
    SettingsTapRow* row = nullptr;
    QVBoxLayout* texts = nullptr;
    DesktopGlyphView* trailing = nullptr;
};

// Leaves the text column empty for the caller to fill. The column takes all the stretch, which
// keeps the trailing glyph at the right edge whatever the length of the texts.
NumberRow numberRow(const DesktopGlyph& glyph, QWidget* parent)
{
    NumberRow r;
    r.row = new SettingsTapRow(parent);
    auto* line = new QHBoxLayout(r.row);
    line->setContentsMargins(8, 10, 8, 10);
    line->setSpacing(14);
    line->addWidget(new DesktopGlyphView(glyph, 22, &QuorvixColors::primary, r.row), 0, Qt::AlignVCenter);
    auto* column = new QWidget(r.row);
    r.texts = new QVBoxLayout(column);
    r.texts->setContentsMargins(0, 0, 0, 0);
    r.texts->setSpacing(2);
    line->addWidget(column, 1);
    // The lock matches the initial value of `locked_`; refreshAccess() sets glyph and colour again
    // once the role is known.
    r.trailing = new DesktopGlyphView(SettingsGlyphs::lock(), 18, &QuorvixColors::warning, r.row);
    line->addWidget(r.trailing, 0, Qt::AlignVCenter);
    return r;
}

}  // namespace

CallingModePage::CallingModePage(QWidget* parent)
    : QWidget(parent), StateWithBloC<CallingModeBloC>("CallingModePageState")
{
    setObjectName(QStringLiteral("CallingModePage"));
    const SettingsSheet::Frame frame = SettingsSheet::frame(this);
    title_ = frame.title;
    QWidget* body = frame.body;
    QVBoxLayout* column = frame.column;

    // VoIP.
    voipHeading_ = text(18, 700, std::nullopt, body, 1);
    column->addWidget(voipHeading_);
    const ModeRow voip = modeRow(body);
    voipLabel_ = voip.label;
    extension_ = text(13, 400, &QuorvixColors::textSecondary, voip.row, 1);
    // Index 1 lies between the label and the link, so the link moves down to index 2.
    voip.texts->insertWidget(1, extension_);
    voipDetails_ = voip.details;
    voipDetailsText_ = voip.detailsText;
    voipDetails_->setAction([this] { NavigationUtils::push(this, new CallingDetailsVoIPPage()); });
    voipSwitch_ = voip.toggle;
    column->addWidget(voip.row);
    column->addSpacing(8);

    // Cellular.
    cellularHeading_ = text(18, 700, std::nullopt, body, 1);
    column->addWidget(cellularHeading_);
    const ModeRow cellular = modeRow(body);
    cellularLabel_ = cellular.label;
    cellularDetails_ = cellular.details;
    cellularDetailsText_ = cellular.detailsText;
    cellularDetails_->setAction([this] { NavigationUtils::push(this, new CallingDetailsCellularPage()); });
    cellularSwitch_ = cellular.toggle;
    column->addWidget(cellular.row);
    column->addSpacing(8);
    column->addWidget(new DesktopHairline(0.5, body));

    // The default business number (only once known).
    businessBlock_ = new QWidget(body);
    auto* businessColumn = new QVBoxLayout(businessBlock_);
    businessColumn->setContentsMargins(0, 0, 0, 0);
    businessColumn->setSpacing(0);
    const NumberRow business = numberRow(SettingsGlyphs::businessNumber(), businessBlock_);
    businessRow_ = business.row;
    businessTrailing_ = business.trailing;
    businessLabel_ = text(14, 600, std::nullopt, businessRow_, 1);
    business.texts->addWidget(businessLabel_);
    businessNumber_ = text(13, 400, &QuorvixColors::textSecondary, businessRow_, 1);
    business.texts->addWidget(businessNumber_);
    businessColumn->addWidget(businessRow_);
    businessColumn->addWidget(new DesktopHairline(0.5, businessBlock_));
    // The block holds the row and the hairline below it, so hiding it leaves no stray separator.
    // showBusinessNumber() reveals it.
    businessBlock_->hide();
    column->addWidget(businessBlock_);

    // The own mobile number.
    const NumberRow mobile = numberRow(SettingsGlyphs::mobileNumber(), body);
    mobileRow_ = mobile.row;
    mobileTrailing_ = mobile.trailing;
    mobileLabel_ = text(14, 600, std::nullopt, mobileRow_, 1);
    mobile.texts->addWidget(mobileLabel_);
    mobileNumber_ = text(12, 400, &QuorvixColors::textSecondary, mobileRow_, 1);
    mobile.texts->addWidget(mobileNumber_);
    mobileNote_ = text(10, 400, &QuorvixColors::amber, mobileRow_, 1);
    mobile.texts->addWidget(mobileNote_);
    // Takes the place of the number: showMobileNumber() shows either this line or `mobileNumber_`,
    // never both.
    mobileMissing_ = new QWidget(mobileRow_);
    auto* missingLine = new QHBoxLayout(mobileMissing_);
    missingLine->setContentsMargins(0, 0, 0, 0);
    missingLine->setSpacing(5);
    missingLine->addWidget(new DesktopGlyphView(SettingsGlyphs::alert(), 14, &QuorvixColors::amber, mobileMissing_));
    mobileMissingText_ = text(12, 400, &QuorvixColors::amber, mobileMissing_, 1);
    missingLine->addWidget(mobileMissingText_, 1);
    mobile.texts->addWidget(mobileMissing_);
    column->addWidget(mobileRow_);
    column->addStretch(1);

    // Over the body, under the bar.
    new LoadingFullPageWidget(bloc->isLoadingStream(), frame.scroll);

    // Fills the page before any stream has delivered. Both calls cope with a bloc that has no
    // value yet.
    retext();
    showMobileNumber();

    connect(voipSwitch_, &SettingsSwitch::toggleRequested, this, [this](bool on) { bloc->activeVoIPCall(on); });
    connect(cellularSwitch_, &SettingsSwitch::toggleRequested, this,
            [this](bool on) { bloc->activeCellularCall(on); });
    // The listeners are in place before the requests further down, so a value or an error
    // published during one of those calls already has its receiver.
    voipSub_ = bloc->voipStream().listen([this](const bool& on) { voipSwitch_->showValue(on); });
    cellularSub_ = bloc->cellularStream().listen([this](const bool& on) { cellularSwitch_->showValue(on); });
    extensionSub_ = bloc->extensionStream().listen([this](const QString&) { retext(); });
    businessSub_ = bloc->businessNumberStream().listen([this](const CallingModeBloC::ConfigRef&) { showBusinessNumber(); });
    mobileSub_ = bloc->simPhoneNumberStream().listen(
        [this](const std::optional<SimPhoneNumber>&) { showMobileNumber(); });
    errorSub_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });

    bloc->getSIPValue();
    bloc->getDISAValue();
    bloc->getExtInfo();
    bloc->myPhoneNumberConfiguration();
    // Has to come before refreshAccess() and the test below, because hasCallAccess() only reports
    // what the last check left.
    bloc->checkPermissions();
    refreshAccess();
    // Without the call role nothing is loaded here, and the business block stays hidden as long as
    // no config is published.
    if (bloc->hasCallAccess()) bloc->loadBusinessNumberConfig();
}

CallingModePage::~CallingModePage() = default;

// Glyph, colour and action are set from the same flag, so a row that shows a lock never has an
// action. Call it again after a new checkPermissions() if the role may have changed.
void CallingModePage::refreshAccess()
{
    locked_ = !bloc->hasCallAccess();
    for (DesktopGlyphView* trailing : {businessTrailing_, mobileTrailing_}) {
        trailing->setGlyph(locked_ ? SettingsGlyphs::lock() : SettingsGlyphs::chevron());
        trailing->setColor(locked_ ? &QuorvixColors::warning : &QuorvixColors::textTertiary);
    }
    // The empty std::function removes the action and also gives the conditional its type, to which
    // the lambda is converted.
    businessRow_->setAction(locked_ ? std::function<void()>() : [this] { openBusinessNumber(); });
    mobileRow_->setAction(locked_ ? std::function<void()>() : [this] { openMobileNumber(); });
}

// Tells three cases apart: no config or no selection hides the whole block, a selected but empty
// number shows the row with its label alone, and any other number appears formatted under the
// label.
void CallingModePage::showBusinessNumber()
{
    const CallingModeBloC::ConfigRef config = bloc->businessNumber();
    const bool shown = config && config->selectedNumber;
    businessBlock_->setVisible(shown);
    if (!shown) return;
    const QString number = *config->selectedNumber;
    businessNumber_->setText(number.isEmpty() ? QString() : AppUtils::showPhoneNumberInFormat(number));
    businessNumber_->setVisible(!number.isEmpty());
}

// Shows one of three states: no number gives the "missing" line, an unverified number gives the
// number with the note, and a verified one gives the number alone. A stored entry with an empty
// number counts as missing.
void CallingModePage::showMobileNumber()
{
    const auto& stream = bloc->simPhoneNumberStream();
    // value() is read only after hasValue(), so a stream that has delivered nothing is treated
    // like a missing number.
    const std::optional<SimPhoneNumber> stored = stream.hasValue() ? stream.value() : std::nullopt;
    const QString number = stored ? stored->phoneNumber : QString();
    const bool known = !number.isEmpty();
    mobileNumber_->setText(known ? AppUtils::showPhoneNumberInFormat(number) : QString());
    mobileNumber_->setVisible(known);
    // `known` must stay first: it is true only when `stored` holds an entry, which makes the
    // dereference after it valid.
    const bool unverified = known && !stored->verification;
    mobileNote_->setText(unverified ? QStringLiteral("(") + strings().numberRequireVerification() + QStringLiteral(")")
                                    : QString());
    mobileNote_->setVisible(unverified);
    mobileMissing_->setVisible(!known);
}

void CallingModePage::openBusinessNumber()
{
    // The picker receives this same shared object, not a copy of the config.
    const CallingModeBloC::ConfigRef config = bloc->businessNumber();
    if (!config) return;
    QPointer<CallingModePage> self(this);
    // The picker may change `config`; a stored pick is read back.
    NavigationUtils::push(this, new ChangeBusinessNumberPage(config), [self](const QVariant& stored) {
        // An invalid QVariant converts to false, so closing the picker without a result reads
        // nothing again.
        if (self && stored.toBool()) self->bloc->loadNumberConfig();
    });
}

// Starts the verification with the stored number, or with an empty string when there is none. The
// flow may outlast this page, hence the QPointer, tested both when the flow ends and when the
// timer fires.
void CallingModePage::openMobileNumber()
{
    const auto& stream = bloc->simPhoneNumberStream();
    const std::optional<SimPhoneNumber> stored = stream.hasValue() ? stream.value() : std::nullopt;
    QPointer<CallingModePage> self(this);
    VerificationFlow::start(this, stored ? stored->phoneNumber : QString(), [self](bool verified) {
        // After a verified number the re-read waits 200 ms; otherwise the delay is 0, which still
        // defers it to the event loop. With `self` as the timer's context, Qt drops the call if
        // the page is destroyed first.
        if (!self) return;
        // The number page may have stored a new number even when no code
        // followed: the row shows what is stored either way.
        QTimer::singleShot(verified ? 200 : 0, self, [self] {
            if (self) self->bloc->myPhoneNumberConfiguration();
        });
    });
}

// Sets all fixed labels anew, at construction and after a language change. It uses the label
// pointers unchecked, so a new label must be created before the constructor's first call.
void CallingModePage::retext()
{
    title_->setText(strings().callingMode());
    voipHeading_->setText(QStringLiteral("VoIP"));
    voipLabel_->setText(strings().voipInternetCalls());
    const auto& ext = bloc->extensionStream();
    // Prefix and value share one label, which is why the extension stream runs retext() too. For
    // "101 - Desk" the text ends in ": 101 - Desk"; before a value arrives nothing follows the
    // colon.
    extension_->setText(strings().extAbbr() + QStringLiteral(": ") + (ext.hasValue() ? ext.value() : QString()));
    voipDetailsText_->setText(strings().viewDetails());
    cellularHeading_->setText(strings().cellular());
    cellularLabel_->setText(strings().cellularRecommended());
    cellularDetailsText_->setText(strings().viewDetails());
    businessLabel_->setText(strings().myBusinessNumberInfo());
    mobileLabel_->setText(strings().myMobilePhone());
    mobileMissingText_->setText(strings().needConfig());
    // The note about verification contains translated words, so it has to be rebuilt together with
    // the labels.
    showMobileNumber();
}

void CallingModePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

// The colour is looked up at every paint, so a repaint is enough to show a changed theme.
void CallingModePage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
