#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

enum class InvoiceStatus { OPEN, PAID, CANCELED };

// "InvoiceStatus.PAID".
inline QString toString(InvoiceStatus status)
{
    switch (status) {
    case InvoiceStatus::OPEN: return QStringLiteral("InvoiceStatus.OPEN");
    case InvoiceStatus::PAID: return QStringLiteral("InvoiceStatus.PAID");
    case InvoiceStatus::CANCELED: return QStringLiteral("InvoiceStatus.CANCELED");
    }
    return {};
}

// One invoice of the company.
struct InvoiceModel {
    QString id;
    QString number;  // shown to the user
    QDateTime date_created;
    QDateTime date_due;
    std::optional<QDateTime> date_paid;
    double total = 0.0;
    InvoiceStatus status = InvoiceStatus::OPEN;

    // 2 open, 4 paid, 5 canceled; any other id leaves the status as it is.
    void setStatus(int id)
    {
        switch (id) {
        case 2: status = InvoiceStatus::OPEN; break;
        case 4: status = InvoiceStatus::PAID; break;
        case 5: status = InvoiceStatus::CANCELED; break;
        default: break;
        }
    }

    bool operator==(const InvoiceModel&) const = default;
};
