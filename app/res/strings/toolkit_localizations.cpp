/*
 * Keeps at most one Qt translator installed, held in a function-local static that outlives each
 * call, and replaces it when the language changes.
 */
#include "res/strings/toolkit_localizations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {
std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
} // namespace

bool ToolkitLocalizations::load(const AppLocale& locale)
{
    auto& current = installed();
    if (current && current->language().startsWith(locale.languageCode)) return true;
    // The old translator is unregistered before it is destroyed, and before the new one is tried,
    // so a failed load leaves none installed.
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    if (locale.languageCode == QLatin1String("en")) return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(locale.languageCode), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
    return true;
}
