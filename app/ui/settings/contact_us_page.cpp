#include "ui/settings/contact_us_page.h"

#include "di/company_links.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/base/text/tx_text.h"
#include "ui/settings/external_links.h"
#include "ui/common/desktop_launcher.h"
#include "ui/settings/settings_glyphs.h"
#include "ui/settings/settings_sheet_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// A tappable line: an icon in the primary colour and one line of text.
class ContactRow : public QWidget {
public:
    ContactRow(DesktopGlyph glyph, QString text, std::function<void()> onClick, QWidget* parent)
        : QWidget(parent), glyph_(std::move(glyph)), text_(std::move(text)), onClick_(std::move(onClick))
    {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
        setAccessibleName(text_);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QuorvixColors& c = QuorvixColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QColor hover = c.border;
            hover.setAlphaF(0.4);
            p.setPen(Qt::NoPen);
            p.setBrush(hover);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        glyph_.paint(p, QRectF(8, (height() - 18) / 2.0, 18, 18), c.primary);
        const QFont font = KitFont::font(14);
        p.setFont(font);
        p.setPen(c.textPrimary);
        const QRect box(8 + 18 + 12, 0, width() - 38 - 8, height());
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(text_, Qt::ElideRight, box.width()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_)
            onClick_();
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QWidget::event(e);
    }

private:
    DesktopGlyph glyph_;
    QString text_;
    std::function<void()> onClick_;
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
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(SettingsSheetBar::make(this, strings().contactUsInfo()));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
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
    QPointer<ContactUsPage> self(this);
    const auto opener = [self](QUrl url) {
        return [self, url] {
            if (self) self->openLink(url);
        };
    };
    column->addWidget(new ContactRow(SettingsGlyphs::mail(), links.supportEmail, opener(mailAddress()), body));
    column->addSpacing(15);
    column->addWidget(new ContactRow(DesktopGlyph::call(), links.supportPhoneDisplay, opener(telephoneAddress()), body));
    column->addSpacing(15);
    column->addWidget(
        new ContactRow(SettingsGlyphs::speech(), links.supportPhoneDisplay, opener(textMessageAddress()), body));
    column->addStretch(1);
    outer->addWidget(body, 1);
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
