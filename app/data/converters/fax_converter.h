#pragma once

#include "domain/models/fax_configuration.h"
#include "domain/models/fax_model.h"
#include "domain/models/fax_status.h"
#include "domain/models/new_fax_model.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// JSON forms of the fax models: the service's forms, the offline copy's
// forms (read back by the same readers) and the request bodies. Holds no
// state. Readers throw TypeError naming the member that does not fit.
class FaxConverter {
public:
    // Service and offline form. Texts are texts or absent; "faxDate" an
    // ISO-8601 date-time (converted to local time); "faxEpoch" a decimal
    // text (0 when absent); "status" an object or absent.
    static FaxModel faxFromJson(const QJsonObject& json);
    static FaxStatus faxStatusFromJson(const QJsonObject& json);
    // Offline form: all eleven members, absent ones as null; "faxDate" as the
    // local date-time without zone, "faxEpoch" as decimal text.
    static QJsonObject faxToJson(const FaxModel& fax);
    static QJsonObject faxStatusToJson(const FaxStatus& status);

    // Service and offline form of a fax line.
    static FaxConfiguration faxConfigurationFromJson(const QJsonObject& json);
    static QJsonObject faxConfigurationToJson(const FaxConfiguration& configuration);
    // Edit body: the line's name is what the service takes as its caller-ID name.
    static QJsonObject faxConfigurationToJsonForEdit(const FaxConfiguration& configuration);

    // The form fields of a new fax, in sending order.
    static QList<QPair<QString, QString>> newFaxToJson(const NewFaxModel& fax);
};
