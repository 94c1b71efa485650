/*
 * Shows two switches whose positions follow the controller's streams and not the clicks. A click
 * is undone at once and sent to the controller, and the switch moves when the stored value comes
 * back through a subscription. The constructor builds the rows, connects clicks and streams, and
 * asks for the stored values last. Errors from the controller appear as a snackbar.
 */
#include "ui/settings/notification_settings_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_glyph_view.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/settings/settings_glyphs.h"
#include "ui/settings/settings_sheet.h"
#include "ui/settings/settings_switch.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The separator: 20 of space over a thin line.
class SeparatorLine : public QWidget {
public:
    explicit SeparatorLine(QWidget* parent) : QWidget(parent) { setFixedHeight(21); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(QuorvixColorsX::colors(this).divider, 0.5));
        // The widget is 21 high, so the line lies in the middle of its last pixel row, below 20 of
        // empty space.
        p.drawLine(QPointF(0, 20.5), QPointF(width(), 20.5));
    }
};

} // namespace

// The StateWithBloC base is constructed before this body runs, so bloc can be used throughout it.
NotificationSettingsPage::NotificationSettingsPage(QWidget* parent)
    : QWidget(parent), StateWithBloC<NotificationSettingsBloC>("NotificationSettingsPage")
{
    setObjectName(QStringLiteral("NotificationSettingsPage"));
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    const SettingsSheet::Frame frame = SettingsSheet::frame(this, s.notificationSettings());
    QWidget* body = frame.body;
    QVBoxLayout* column = frame.column;
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    // Adds one row with its separator and returns the switch, so the caller can keep it. It
    // captures locals by reference and must not be used after the constructor.
    const auto addRow = [&](const DesktopGlyph& glyph, const QString& text) {
        auto* row = new QHBoxLayout();
        row->setSpacing(14);
        row->addWidget(new DesktopGlyphView(glyph, 22, &QuorvixColors::primary, body));
        TXText::Style style;
        style.size = 14;
        row->addWidget(new TXText(text, style, body), 1);
        auto* toggle = new SettingsSwitch(body);
        toggle->setAccessibleName(text);
        row->addWidget(toggle);
        column->addLayout(row);
        column->addWidget(new SeparatorLine(body));
        return toggle;
    };
    callSwitch_ = addRow(SettingsGlyphs::phoneIncoming(), s.incomingCall());
    column->addSpacing(15);
    messagesSwitch_ = addRow(SettingsGlyphs::sms(), s.incomingMessage());
    column->addStretch(1);
    // The colour is taken once, at construction, and made 70 percent opaque so the rows show
    // through while loading.
    QColor layer = QuorvixColorsX::colors(this).barBackground;
    layer.setAlphaF(0.7);
    new LoadingFullPageWidget(bloc->isLoadingStream(), this, QString(), layer);

    QPointer<NotificationSettingsPage> self(this);
    // A switch moves only once its value is stored: a click is put back
    // until the controller publishes.
    connect(callSwitch_, &SettingsSwitch::toggled, this, [self](bool on) {
        if (!self) return;
        // Must come before voipSetting, which can publish the new value before it returns when
        // there is no call manager. In the other order this line would overwrite that value.
        self->callSwitch_->showValue(!on);
        self->bloc->voipSetting(on);
    });
    connect(messagesSwitch_, &SettingsSwitch::toggled, this, [self](bool on) {
        if (!self) return;
        self->messagesSwitch_->showValue(!on);
        self->bloc->fcmSetting(on);
    });
    callSub_ = bloc->incomingCallStream().listen([self](const bool& on) {
        if (self) self->callSwitch_->showValue(on);
    });
    messagesSub_ = bloc->incomingMessagesStream().listen([self](const bool& on) {
        if (self) self->messagesSwitch_->showValue(on);
    });
    errorSub_ = bloc->errorMessageStream().listen([self](const std::optional<QString>& message) {
        // An absent or empty message shows nothing.
        if (self && message && !message->isEmpty()) showSnackBar(*message, self);
    });
    // Called after the listeners are attached, so the loaded values and a read error both reach
    // the page.
    bloc->getStoredConfig();
}

NotificationSettingsPage::~NotificationSettingsPage()
{
    // Cancelled while the page is still whole: the base classes and the child switches are
    // destroyed only after this body, and no listener should run during that time.
    callSub_.cancel();
    messagesSub_.cancel();
    errorSub_.cancel();
}

void NotificationSettingsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).cardBackground);
}
