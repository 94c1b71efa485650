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
    QString yesterday() const override { return QStringLiteral("Yesterday"); }
    QString cancel() const override { return QStringLiteral("Cancel"); }
    QString filterAction() const override { return QStringLiteral("Filtrar"); }
    QString refreshAction() const override { return QStringLiteral("Refresh"); }
};
