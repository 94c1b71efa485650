#include "ui/settings/calling_mode/calling_details_cellular_page.h"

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

CallingDetailsCellularPage::CallingDetailsCellularPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CallingDetailsCellularPage"));
    const SettingsSheet::Frame frame = SettingsSheet::frame(this);
    title_ = frame.title;
    QWidget* body = frame.body;
    QVBoxLayout* column = frame.column;
    column->setSpacing(12);
    using T = CallingDetailsParts::Text;
    column->addWidget(parts_.paragraph([] { return strings().cellularModeInfo1(); }, body));
    column->addWidget(parts_.card({T([] { return strings().cellularModeInfo2(); })}, body,
                                  [] { return strings().howItWorks(); }));
    column->addWidget(parts_.heading([] { return strings().advantages(); }, &QuorvixColors::primary, body));
    column->addWidget(parts_.card({[] { return strings().cellularModeInfo3(); },
                                   [] { return strings().cellularModeInfo4(); },
                                   [] { return strings().cellularModeInfo5(); }},
                                  body));
    column->addWidget(parts_.heading([] { return strings().disadvantages(); }, &QuorvixColors::warning, body));
    column->addWidget(parts_.card({[] { return strings().cellularModeInfo6(); },
                                   [] { return strings().cellularModeInfo7(); }},
                                  body));
    column->addWidget(parts_.heading([] { return strings().important(); }, &QuorvixColors::textHeading, body));
    column->addWidget(parts_.card({T([] { return strings().cellularModeInfo8(); })}, body));
    column->addStretch(1);
    retext();
}

void CallingDetailsCellularPage::retext()
{
    title_->setText(strings().cellularModeTitle());
    parts_.retext();
}

void CallingDetailsCellularPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void CallingDetailsCellularPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
