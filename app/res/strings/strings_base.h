#pragma once

#include <QString>

// The localized strings table. Code reads the current table from
// CustomLocalizationsDelegate::stringsBase.
class StringsBase {
public:
    virtual ~StringsBase() = default;

    virtual QString appName() const = 0;
    virtual QString openApp() const = 0;
    virtual QString quitApp() const = 0;
    virtual QString notNetworkConnect() const = 0;
    virtual QString internalServerError() const = 0;
    virtual QString yesterday() const = 0;
    virtual QString cancel() const = 0;
    virtual QString filterAction() const = 0;
    virtual QString refreshAction() const = 0;
};
