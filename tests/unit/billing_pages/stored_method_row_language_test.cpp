// A stored payment method on the payment page, drawn in each language: the
// recurrent pill's word is the language's, the rest of the row is the same.
#include "res/strings/custom_localizations_delegate.h"
#include "ui/billing/new_payment/stored_method_row.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage drawnIn(const AppLocale& locale, bool recurrent)
{
    CustomLocalizationsDelegate().load(locale);
    PaymentMethodModel method;
    method.id = QStringLiteral("pm-1");
    method.type = PaymentMethodType::CREDIT_CARD;
    method.last_digits = QStringLiteral("4242");
    method.first_name = QStringLiteral("Dana");
    method.last_name = QStringLiteral("Demo");
    method.isRecurrent = recurrent;
    StoredMethodRow row(method, false, {});
    row.resize(420, StoredMethodRow::kHeight);
    QImage image(row.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    row.render(&image);
    return image;
}

TEST(StoredMethodRowLanguage, ThePillSpeaksTheLanguageShown)
{
    const QImage recurrentEn = drawnIn(AppLocale::english(), true);
    const QImage recurrentEs = drawnIn(AppLocale::spanish(), true);
    const QImage plainEn = drawnIn(AppLocale::english(), false);
    const QImage plainEs = drawnIn(AppLocale::spanish(), false);
    CustomLocalizationsDelegate().load(AppLocale::english());
    EXPECT_EQ(plainEn, plainEs) << "without the pill nothing depends on the language";
    EXPECT_NE(recurrentEn, recurrentEs) << "the pill's word follows the language";
}

}  // namespace
