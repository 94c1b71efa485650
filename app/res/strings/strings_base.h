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

    // Server answers and their validation texts.
    virtual QString badRequest() const = 0;
    virtual QString forbidden() const = 0;
    virtual QString notFound() const = 0;
    virtual QString notAuthorization() const = 0;
    virtual QString notValidCredentials() const = 0;
    virtual QString notValidTwoFactorCode() const = 0;
    virtual QString invalidPhoneNumber() const = 0;
    virtual QString invalidCardNumber() const = 0;
    virtual QString contactMustBeUnique() const = 0;
    virtual QString longTextMessage() const = 0;
};
