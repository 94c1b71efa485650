#pragma once

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/toolkit_localizations.h"
#include "res/theme/animated_app_theme.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <functional>

// The look of the screenshot tools: the options --theme light|dark and
// --lang en|es, and putting the chosen ones in force.
struct ShotLook {
    QString theme;
    QString languageCode;
    QString shotsDir;  // only from fromCommandLine()

    // "-<theme>-<language>.png", the end of the tools' file names.
    QString suffix() const { return QStringLiteral("-%1-%2.png").arg(theme, languageCode); }

    static void addOptions(QCommandLineParser& parser)
    {
        parser.addOption({QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"),
                          QStringLiteral("light")});
        parser.addOption(
            {QStringLiteral("lang"), QStringLiteral("en or es"), QStringLiteral("code"), QStringLiteral("en")});
    }

    // Runs `shoot` in each theme and language in turn, that look in force;
    // `suffix` is "<theme>-<language>". Light and English are put back after.
    static void forEachLook(const std::function<void(const QString& suffix)>& shoot)
    {
        for (const bool dark : {false, true}) {
            for (const bool spanish : {false, true}) {
                const AppLocale locale = spanish ? AppLocale::spanish() : AppLocale::english();
                AnimatedAppTheme::instance().setMode(dark ? ThemeMode::dark : ThemeMode::light, false);
                CustomLocalizationsDelegate().load(locale);
                ToolkitLocalizations::load(locale);
                shoot(QStringLiteral("%1-%2").arg(dark ? "dark" : "light", spanish ? "es" : "en"));
            }
        }
        AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
        CustomLocalizationsDelegate().load(AppLocale::english());
        ToolkitLocalizations::load(AppLocale::english());
    }

    // Loads the language and sets the theme the parsed options ask for.
    static ShotLook apply(const QCommandLineParser& parser)
    {
        const AppLocale locale = CustomLocalizationsDelegate::resolve(
            AppLocale::fromTag(parser.value(QStringLiteral("lang"))), CustomLocalizationsDelegate::supportedLocales());
        CustomLocalizationsDelegate().load(locale);
        QLocale::setDefault(locale.toQLocale());
        const QString theme = parser.value(QStringLiteral("theme"));
        AnimatedAppTheme::instance().setMode(theme == QStringLiteral("dark") ? ThemeMode::dark : ThemeMode::light,
                                             false);
        return {theme, locale.languageCode, QString()};
    }

    // The page tools' command line: the look and --shots DIR (`defaultDir`
    // without it), put in force.
    static ShotLook fromCommandLine(const QCoreApplication& app, const QString& defaultDir)
    {
        QCommandLineParser parser;
        addOptions(parser);
        parser.addOption({QStringLiteral("shots"), QStringLiteral("save screenshots into DIR"), QStringLiteral("dir"),
                          defaultDir});
        parser.process(app);
        ShotLook look = apply(parser);
        look.shotsDir = parser.value(QStringLiteral("shots"));
        return look;
    }
};
