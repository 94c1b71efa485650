#pragma once

#include <QString>
#include <QUrl>

// The company's addresses the settings pages open: help centre, terms and
// privacy pages, and the customer-support contacts. Settings of the build.
struct CompanyLinks {
    QUrl helpCenter;
    QUrl terms;
    QUrl privacy;
    QString supportEmail;
    // "+" and digits.
    QString supportPhone;
    QString supportPhoneDisplay;

    static CompanyLinks fromBuild();
};
