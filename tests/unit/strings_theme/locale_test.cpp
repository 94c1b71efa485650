/*
 * Checks how a requested locale becomes one of the two supported languages, and that loading a
 * language switches both the app's strings table and Qt's own texts. Resolving is tested through a
 * table of tags and expected results. Loading changes process-wide state, so the DelegateTest
 * fixture puts English back after each of its tests.
 */
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/toolkit_localizations.h"
#include "support/test_conditions.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>

namespace {

class DelegateTest : public ::testing::Test {
protected:
    CustomLocalizationsDelegate delegate;
    void TearDown() override
    {
        delegate.load(AppLocale::english());
        ToolkitLocalizations::load(AppLocale::english());
    }
};

// requested tells "no locale given" (nullopt) from an empty tag, which still goes through
// AppLocale::fromTag. name becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores.
struct ResolveCase {
    const char* name;
    std::optional<QString> requested;
    QString resolved;
};
// GoogleTest finds this through the argument's namespace, so it must stay beside ResolveCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const ResolveCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, PicksASupportedLocale)
{
    std::optional<AppLocale> requested;
    if (GetParam().requested) requested = AppLocale::fromTag(*GetParam().requested);
    const AppLocale resolved =
        CustomLocalizationsDelegate::resolve(requested, CustomLocalizationsDelegate::supportedLocales());
    EXPECT_EQ(resolved.toTag(), GetParam().resolved);
}

// The country is dropped, with either separator: es-MX gives es and en_GB gives en. An unsupported
// language such as fr gives en. Matching is case-sensitive, which the ES row shows by expecting
// en; the EN row alone could not, as en is also the fallback.
INSTANTIATE_TEST_SUITE_P(Locales, ResolveTest,
                         ::testing::Values(ResolveCase{"es", QStringLiteral("es"), QStringLiteral("es")},
                                           ResolveCase{"esMX", QStringLiteral("es-MX"), QStringLiteral("es")},
                                           ResolveCase{"enGB", QStringLiteral("en_GB"), QStringLiteral("en")},
                                           ResolveCase{"fr", QStringLiteral("fr"), QStringLiteral("en")},
                                           ResolveCase{"empty", QString(), QStringLiteral("en")},
                                           ResolveCase{"upperEN", QStringLiteral("EN"), QStringLiteral("en")},
                                           ResolveCase{"upperES", QStringLiteral("ES"), QStringLiteral("en")},
                                           ResolveCase{"none", std::nullopt, QStringLiteral("en")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DelegateTest, SupportsEnglishAndSpanishWhateverTheCountry)
{
    // An ASSERT, because the next two lines index both entries. They also fix the order, English
    // first.
    ASSERT_EQ(CustomLocalizationsDelegate::supportedLocales().size(), 2u);
    EXPECT_EQ(CustomLocalizationsDelegate::supportedLocales()[0], AppLocale::english());
    EXPECT_EQ(CustomLocalizationsDelegate::supportedLocales()[1], AppLocale::spanish());
    EXPECT_TRUE(delegate.isSupported(AppLocale(QStringLiteral("es"), QStringLiteral("AR"))));
    EXPECT_TRUE(delegate.isSupported(AppLocale(QStringLiteral("en"))));
    EXPECT_FALSE(delegate.isSupported(AppLocale(QStringLiteral("pt"))));
    EXPECT_FALSE(delegate.shouldReload(CustomLocalizationsDelegate()));
}

TEST_F(DelegateTest, RetiredLanguageCodesCompareInCanonicalForm)
{
    // iw is the retired code for Hebrew and he the current one, so both spellings must compare
    // equal.
    EXPECT_EQ(AppLocale(QStringLiteral("iw")).languageCode, QStringLiteral("he"));
    EXPECT_EQ(AppLocale::fromTag(QStringLiteral("es_MX")), AppLocale(QStringLiteral("es"), QStringLiteral("MX")));
}

TEST_F(DelegateTest, LoadPublishesTheTableOfTheLanguage)
{
    EXPECT_EQ(CustomLocalizationsDelegate::stringsBase->languageCode(), QStringLiteral("en"));
    const StringsBase* spanish = delegate.load(AppLocale(QStringLiteral("es"), QStringLiteral("MX")));
    EXPECT_EQ(spanish, CustomLocalizationsDelegate::stringsBase);
    EXPECT_EQ(CustomLocalizationsDelegate::stringsBase->cancel(), QStringLiteral("Cancelar"));
    // An unsupported language does not leave the last table in place: the Spanish one loaded above
    // is replaced by English.
    const StringsBase* portuguese = delegate.load(AppLocale(QStringLiteral("pt")));
    EXPECT_EQ(portuguese->languageCode(), QStringLiteral("en"));
    EXPECT_EQ(CustomLocalizationsDelegate::stringsBase->cancel(), QStringLiteral("Cancel"));
}

TEST_F(DelegateTest, ToolkitTextsFollowTheLanguage)
{
    // Qt's own dialogs read their button texts through the installed translation.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    ASSERT_EQ(cancel(), QStringLiteral("Cancel"));
    QUORVIX_NEEDS(ToolkitLocalizations::load(AppLocale::spanish()), "Qt's Spanish translation is not installed");
    EXPECT_EQ(cancel(), QStringLiteral("Cancelar"));
    // False here does not mean that the switch failed. Qt's source texts are already English, and
    // the next line shows that the Spanish ones are gone.
    EXPECT_FALSE(ToolkitLocalizations::load(AppLocale::english()));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

} // namespace
