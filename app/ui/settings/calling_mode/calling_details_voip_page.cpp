/*
 * Fills the VoIP explanation page once, with an introduction followed by the advantages and
 * disadvantages. Each text is a lambda that looks its string up when called, which lets the base
 * page refresh it after a language change.
 */
#include "ui/settings/calling_mode/calling_details_voip_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/text/tx_text.h"

#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

CallingDetailsVoIPPage::CallingDetailsVoIPPage(QWidget* parent)
    : CallingDetailsPage([] { return strings().voipModeTitle(); }, parent)
{
    setObjectName(QStringLiteral("CallingDetailsVoIPPage"));
    QWidget* body = this->body();
    QVBoxLayout* column = this->column();
    CallingDetailsParts& texts = parts();
    column->addWidget(texts.paragraph([] { return strings().voipModeInfo1(); }, body));
    column->addWidget(texts.heading([] { return strings().advantages(); }, &QuorvixColors::primary, body));
    column->addWidget(texts.card({[] { return strings().voipModeInfo2(); }, [] { return strings().voipModeInfo3(); }},
                                  body));
    column->addWidget(texts.heading([] { return strings().disadvantages(); }, &QuorvixColors::warning, body));
    column->addWidget(texts.card({[] { return strings().voipModeInfo4(); }, [] { return strings().voipModeInfo5(); }},
                                  body));
    // Spare height collects below the last card and does not spread between the parts.
    column->addStretch(1);
    // Runs after the parts are added and gives the title its first text, which the base
    // constructor does not set.
    retext();
}
