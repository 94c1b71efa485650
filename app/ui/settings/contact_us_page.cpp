/*
 * Builds the support sheet from two intro texts and three contact rows, and opens an address when
 * a row is clicked. The constructor asks the static address functions for each link once and
 * stores it in that row's click callback. A click goes from the row through a guarded page pointer
 * to openLink, which hands the address to DesktopLauncher with the page as its widget.
 */
#include "ui/settings/contact_us_page.h"

#include "di/company_links.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/base/text/tx_text.h"
#include "ui/settings/external_links.h"
#include "ui/common/desktop_launcher.h"
#include "ui/settings/settings_glyphs.h"
#include "ui/settings/settings_sheet.h"
#include "ui/settings/settings_tap_row.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Dereferences the global string table on each call without a check, so the table has to be set
// before a page or an address is built.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// A tappable line: an icon in the primary colour and one line of text.
class ContactRow : public SettingsTapRow {
public:
    ContactRow(DesktopGlyph glyph, QString text, std::function<void()> onClick, QWidget* parent)
        : SettingsTapRow(parent), glyph_(std::move(glyph)), text_(std::move(text))
    {
        setAction(std::move(onClick));
        setHighlight({&QuorvixColors::border, 0.4, 8, {}});
        setFixedHeight(36);
        // Reads the member, because the parameter was already moved from in the initialiser list.
        setAccessibleName(text_);
    }

protected:
    void paintContent(QPainter& p, const QuorvixColors& c) override
    {
        glyph_.paint(p, QRectF(8, (height() - 18) / 2.0, 18, 18), c.primary);
        const QFont font = KitFont::font(14);
        p.setFont(font);
        p.setPen(c.textPrimary);
        // The text starts after the icon's left margin, the icon and a gap, 8 + 18 + 12 = 38, and
        // stops 8 short of the right edge. A row 300 wide leaves 254 for the text; longer text
        // ends in an ellipsis.
        const QRect box(8 + 18 + 12, 0, width() - 38 - 8, height());
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(text_, Qt::ElideRight, box.width()));
    }

private:
    DesktopGlyph glyph_;
    QString text_;
};

} // namespace

QUrl ContactUsPage::mailAddress()
{
    return ExternalLinks::mailto(CompanyLinks::fromBuild().supportEmail, strings().contactSupportSubject(),
                                 strings().contactSupportBody());
}

QUrl ContactUsPage::telephoneAddress()
{
    return ExternalLinks::tel(CompanyLinks::fromBuild().supportPhone);
}

QUrl ContactUsPage::textMessageAddress()
{
    return ExternalLinks::sms(CompanyLinks::fromBuild().supportPhone);
}

ContactUsPage::ContactUsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContactUsPage"));
    const CompanyLinks links = CompanyLinks::fromBuild();
    const SettingsSheet::Frame frame = SettingsSheet::frame(this, strings().contactUsInfo());
    QWidget* body = frame.body;
    QVBoxLayout* column = frame.column;
    column->setContentsMargins(30, 15, 30, 15);
    column->setSpacing(0);
    TXText::Style introStyle;
    introStyle.size = 20;
    introStyle.themeColor = &QuorvixColors::textSecondary;
    introStyle.overflow = TXText::Overflow::clip;
    column->addWidget(new TXText(strings().weAreOnline(), introStyle, body));
    column->addSpacing(20);
    TXText::Style onlineStyle;
    onlineStyle.size = 16;
    onlineStyle.weight = 600;
    column->addWidget(new TXText(strings().contactUsPageTitle(), onlineStyle, body));
    column->addSpacing(30);
    // Becomes null when the page is destroyed, so a row callback that runs late does nothing
    // instead of reaching a dead page.
    QPointer<ContactUsPage> self(this);
    // Turns an address into a click callback. The address is captured by value, since the
    // temporary passed in is gone by the time of the click.
    const auto opener = [self](QUrl url) {
        return [self, url] {
            if (self) self->openLink(url);
        };
    };
    column->addWidget(new ContactRow(SettingsGlyphs::mail(), links.supportEmail, opener(mailAddress()), body));
    column->addSpacing(15);
    // The row shows the display form of the number, while its link is built from supportPhone.
    column->addWidget(new ContactRow(DesktopGlyph::call(), links.supportPhoneDisplay, opener(telephoneAddress()), body));
    column->addSpacing(15);
    column->addWidget(
        new ContactRow(SettingsGlyphs::speech(), links.supportPhoneDisplay, opener(textMessageAddress()), body));
    // Takes up the spare height, which keeps the rows together at the top.
    column->addStretch(1);
}

void ContactUsPage::openLink(const QUrl& url)
{
    DesktopLauncher::openLink(this, url);
}

void ContactUsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).cardBackground);
}
