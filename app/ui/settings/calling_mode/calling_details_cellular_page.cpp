/*
 * Fills the explanation page once, in its constructor, from top to bottom in the order the parts
 * are added. Texts are passed as accessors and not as strings, so the base page can read them
 * again when the language changes.
 */
#include "ui/settings/calling_mode/calling_details_cellular_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/text/tx_text.h"

#include <QVBoxLayout>

namespace {

// The pointer is followed on each call, so an accessor that runs after stringsBase has changed
// gets the new strings.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

CallingDetailsCellularPage::CallingDetailsCellularPage(QWidget* parent)
    : CallingDetailsPage([] { return strings().cellularModeTitle(); }, parent)
{
    setObjectName(QStringLiteral("CallingDetailsCellularPage"));
    QWidget* body = this->body();
    QVBoxLayout* column = this->column();
    CallingDetailsParts& texts = parts();
    using T = CallingDetailsParts::Text;
    column->addWidget(texts.paragraph([] { return strings().cellularModeInfo1(); }, body));
    column->addWidget(texts.card({T([] { return strings().cellularModeInfo2(); })}, body,
                                  [] { return strings().howItWorks(); }));
    column->addWidget(texts.heading([] { return strings().advantages(); }, &QuorvixColors::primary, body));
    column->addWidget(texts.card({[] { return strings().cellularModeInfo3(); },
                                   [] { return strings().cellularModeInfo4(); },
                                   [] { return strings().cellularModeInfo5(); }},
                                  body));
    column->addWidget(texts.heading([] { return strings().disadvantages(); }, &QuorvixColors::warning, body));
    column->addWidget(texts.card({[] { return strings().cellularModeInfo6(); },
                                   [] { return strings().cellularModeInfo7(); }},
                                  body));
    column->addWidget(texts.heading([] { return strings().important(); }, &QuorvixColors::textHeading, body));
    column->addWidget(texts.card({T([] { return strings().cellularModeInfo8(); })}, body));
    // The stretch takes the spare height and keeps the parts together at the top.
    column->addStretch(1);
    // The base constructor only stores the title's accessor, so this call is what sets the title.
    // It comes last, once the parts are in.
    retext();
}
