/*
 * Sets up the sheet that derived pages fill, and runs the title's and the parts' accessors again
 * on a language change. Derived constructors add their parts first and then call retext().
 */
#include "ui/settings/calling_mode/calling_details_page.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/text/tx_text.h"
#include "ui/settings/settings_sheet.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

CallingDetailsPage::CallingDetailsPage(CallingDetailsParts::Text title, QWidget* parent)
    : QWidget(parent), title_(std::move(title))
{
    const SettingsSheet::Frame frame = SettingsSheet::frame(this);
    titleText_ = frame.title;
    body_ = frame.body;
    column_ = frame.column;
    column_->setSpacing(12);
}

void CallingDetailsPage::retext()
{
    // The title accessor must not be empty, since calling an empty std::function throws.
    titleText_->setText(title_());
    parts_.retext();
}

void CallingDetailsPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void CallingDetailsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
