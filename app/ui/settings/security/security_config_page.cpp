/*
 * Builds the two-factor page and keeps it in step with its controller. The constructor lays out a
 * title bar and a scrolling body, subscribes to the model and error streams and then asks for the
 * status; each published model goes through showModel, which sets the mark, the texts and what is
 * visible. The trust button opens the password sheet, whose confirmation goes to the controller,
 * and the result comes back through the same streams. Texts are set in retext alone, so a language
 * change can redo them.
 */
#include "ui/settings/security/security_config_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_page_bar.h"
#include "ui/base/desktop/desktop_toolbar_button.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/security/security_glyphs.h"
#include "ui/settings/security/security_password_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Looks the strings up through the delegate on each call instead of keeping a reference, so the
// texts follow whatever stringsBase points to at that moment.
const StringsBase& securityStrings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The title bar: the title at the left, the close button at the right.
class SecurityTitleBar : public QWidget {
public:
    explicit SecurityTitleBar(QWidget* parent) : QWidget(parent) { setFixedHeight(DesktopPageBar::kHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QuorvixColorsX::colors(this).barBackground);
    }
};

// The two-factor status mark: a check-mark disc, in the success colour when
// two-factor sign-in is on, in the divider colour when it is off.
class StatusMark : public QWidget {
public:
    explicit StatusMark(QWidget* parent) : QWidget(parent) { setFixedSize(24, 24); }
    void setOn(bool on)
    {
        on_ = on;
        // Only schedules a repaint; the colour is chosen in paintEvent from on_, so a theme change
        // is picked up at the next paint as well.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QuorvixColors& colors = QuorvixColorsX::colors(this);
        SecurityGlyphs::paintCheckCircle(p, QRectF(rect()), on_ ? colors.success : colors.divider,
                                         colors.cardBackground);
    }

private:
    bool on_ = false;
};

}  // namespace

SecurityConfigPage::SecurityConfigPage(QWidget* parent)
    : QWidget(parent), StateWithBloC<SecurityConfigBloC>("SecurityConfigPage")
{
    setObjectName(QStringLiteral("SecurityConfigPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new SecurityTitleBar(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 0, 12, 0);
    TXText::Style titleStyle;
    titleStyle.size = 18;
    titleStyle.weight = 700;
    titleStyle.maxLines = 1;
    titleStyle.themeColor = &QuorvixColors::textPrimary;
    title_ = new TXText(QString(), titleStyle, bar);
    // The title takes all the spare width, which pushes the close button to the right edge.
    barRow->addWidget(title_, 1);
    // The button callbacks below hold this guarded pointer, which turns null when the page is
    // destroyed, so a late click does nothing.
    QPointer<SecurityConfigPage> self(this);
    auto* closeButton = new DesktopToolbarButton(
        DesktopGlyph::close(), securityStrings().close(),
        [self] {
            if (self) NavigationUtils::maybePop(self);
        },
        bar);
    // A function rather than a fixed text, so the tooltip can be asked for again in the current
    // language.
    closeButton->setToolTipSource([] { return securityStrings().close(); });
    close_ = closeButton;
    barRow->addWidget(close_, 0, Qt::AlignVCenter);
    outer->addWidget(bar);

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so lines wrap instead of running out to the side,
    // where no scroll bar would reach them.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setObjectName(QStringLiteral("securityViewport"));
    // The two object names limit the transparent background to the scroll area's own layers,
    // letting the card colour from paintEvent show through without restyling the texts and buttons
    // inside.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #securityViewport, #securityContent"
                                         " { background: transparent; border: none; }"));
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("securityContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(0);

    // The two-factor section, shown once the status is known.
    section_ = new QWidget(content);
    auto* sectionColumn = new QVBoxLayout(section_);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    sectionColumn->setSpacing(12);
    auto* headingRow = new QHBoxLayout();
    TXText::Style headingStyle;
    headingStyle.size = 16;
    headingStyle.weight = 600;
    headingStyle.themeColor = &QuorvixColors::primary;
    heading_ = new TXText(QString(), headingStyle, section_);
    headingRow->addWidget(heading_, 1);
    auto* mark = new StatusMark(section_);
    // Kept as a plain QWidget because StatusMark is local to this source file; showModel casts it
    // back, so nothing but a StatusMark may be stored here.
    mark_ = mark;
    headingRow->addWidget(mark_, 0, Qt::AlignVCenter);
    sectionColumn->addLayout(headingRow);
    TXText::Style statusStyle;
    statusStyle.size = 14;
    statusStyle.themeColor = &QuorvixColors::textPrimary;
    status_ = new TXText(QString(), statusStyle, section_);
    sectionColumn->addWidget(status_);
    TXText::Style trustedStyle;
    trustedStyle.size = 14;
    trustedStyle.weight = 600;
    trustedStyle.themeColor = &QuorvixColors::success;
    trusted_ = new TXText(QString(), trustedStyle, section_);
    sectionColumn->addWidget(trusted_);
    trustButton_ = new TXButton(
        [self] {
            if (self) self->askTrustDevice();
        },
        QString(), section_);
    sectionColumn->addSpacing(4);
    sectionColumn->addWidget(trustButton_);
    // Stays hidden until showModel runs. If loadStatus finds no readable account, no model arrives
    // and the body remains empty.
    section_->setVisible(false);
    column->addWidget(section_);
    // Takes up the height left over, so the section stays at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    bodyColumn->addWidget(scroll);
    outer->addWidget(body, 1);

    // A child of the body, not of the page, so the title bar and its close button stay outside the
    // loading layer.
    loading_ = new LoadingFullPageWidget(bloc->isLoadingStream(), body, QString(),
                                         QuorvixColorsX::colors(this).cardBackground);

    // All text widgets must exist by now, since retext uses each of them without a check.
    retext();
    model_ = bloc->twoFactorInfoStream().listen([this](const TwoFactorUIModel& model) { showModel(model); });
    errors_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        // The stream can also carry no message or an empty one; neither opens a snack bar.
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    // Comes after both subscriptions, so the page is already listening when the status or an error
    // is published.
    bloc->loadStatus();
}

SecurityConfigPage::~SecurityConfigPage() = default;

void SecurityConfigPage::retext()
{
    title_->setText(securityStrings().securityConfigTitle());
    heading_->setText(securityStrings().auth2FA());
    // Uses the remembered markedOn_, because a language change brings no new model to read the
    // state from.
    status_->setText(markedOn_ ? securityStrings().auth2FAisActive() : securityStrings().auth2FAisNoActive());
    trusted_->setText(securityStrings().deviceIsTrusted());
    trustButton_->setText(securityStrings().isTrustedDevice());
}

void SecurityConfigPage::showModel(const TwoFactorUIModel& model)
{
    markedOn_ = model.twoFactorEnable;
    static_cast<StatusMark*>(mark_)->setOn(model.twoFactorEnable);
    // Must follow the assignment of markedOn_, from which the status line is chosen.
    retext();
    // The text and the button are never visible together. With two-factor on, a trusted device
    // shows the text and an untrusted one the button; with two-factor off both are hidden,
    // whatever deviceTrusted says.
    trusted_->setVisible(model.twoFactorEnable && model.deviceTrusted);
    trustButton_->setVisible(model.twoFactorEnable && !model.deviceTrusted);
    section_->setVisible(true);
}

QString SecurityConfigPage::statusText() const
{
    return status_->text();
}

QWidget* SecurityConfigPage::loadingLayer() const
{
    return loading_;
}

SecurityPasswordSheet* SecurityConfigPage::askTrustDevice()
{
    // Weak, so an open sheet does not keep the controller alive after its page has gone.
    std::weak_ptr<SecurityConfigBloC> controller = bloc;
    return SecurityPasswordSheet::show(
        this, SecurityAction::TRUST_DEVICE,
        [controller](SecurityAction action, const QString& password, std::function<void()> finished) {
            const std::shared_ptr<SecurityConfigBloC> c = controller.lock();
            if (!c) {
                // With no controller left to ask, the sheet is told at once that the check is
                // over; otherwise it would wait with its field disabled.
                finished();
                return;
            }
            // The answer itself is dropped: the sheet closes either way, and a refused password is
            // reported through the page's error stream.
            c->confirmAction(action, password, [finished](bool) { finished(); });
        });
}

void SecurityConfigPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void SecurityConfigPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).cardBackground);
}

void openSecurityConfigPage(QWidget* from)
{
    NavigationUtils::push(from, new SecurityConfigPage());
}
