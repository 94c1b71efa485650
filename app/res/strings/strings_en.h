#pragma once

#include "res/strings/strings_base.h"

class StringsEn : public StringsBase {
public:
    QString appName() const override { return QStringLiteral("Quorvix"); }
    QString openApp() const override { return QStringLiteral("Open Quorvix"); }
    QString quitApp() const override { return QStringLiteral("Quit Quorvix"); }
    QString notNetworkConnect() const override
    {
        return QStringLiteral("An error occurred while attempting to connect to the server. Please check your internet connection");
    }
    QString internalServerError() const override { return QStringLiteral("Opps !! Sorry, an error has occurred, try later"); }

    QString badRequest() const override { return QStringLiteral("The action could not be completed due to a problem."); }
    QString forbidden() const override { return QStringLiteral("You do not have authorization to this resource."); }
    QString notFound() const override { return QStringLiteral("Opps !! Sorry, an error has occurred, try later"); }
    QString notAuthorization() const override
    {
        return QStringLiteral("You must login to the application, if the error persists contact technical support");
    }
    QString notValidCredentials() const override { return QStringLiteral("Incorrect email or password"); }
    QString notValidTwoFactorCode() const override { return QStringLiteral("Invalid two-factor authenticator code"); }
    QString invalidPhoneNumber() const override { return QStringLiteral("Invalid phone number for USA"); }
    QString invalidCardNumber() const override { return QStringLiteral("Card number is invalid"); }
    QString contactMustBeUnique() const override { return QStringLiteral("Contact with this phone number already exists"); }
    QString longTextMessage() const override
    {
        return QStringLiteral("This value is too long. It should have 500 characters or less");
    }
};
