#include "ui/settings/calling_mode/calling_details_voip_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/text/tx_text.h"
#include "ui/settings/settings_sheet.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

CallingDetailsVoIPPage::CallingDetailsVoIPPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CallingDetailsVoIPPage"));
    const SettingsSheet::Frame frame = SettingsSheet::frame(this);
    title_ = frame.title;
    QWidget* body = frame.body;
    QVBoxLayout* column = frame.column;
    column->setSpacing(12);
    column->addWidget(parts_.paragraph([] { return strings().voipModeInfo1(); }, body));
    column->addWidget(parts_.heading([] { return strings().advantages(); }, &QuorvixColors::primary, body));
    column->addWidget(parts_.card({[] { return strings().voipModeInfo2(); }, [] { return strings().voipModeInfo3(); }},
                                  body));
    column->addWidget(parts_.heading([] { return strings().disadvantages(); }, &QuorvixColors::warning, body));
    column->addWidget(parts_.card({[] { return strings().voipModeInfo4(); }, [] { return strings().voipModeInfo5(); }},
                                  body));
    column->addStretch(1);
    retext();
}

void CallingDetailsVoIPPage::retext()
{
    title_->setText(strings().voipModeTitle());
    parts_.retext();
}

void CallingDetailsVoIPPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void CallingDetailsVoIPPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
