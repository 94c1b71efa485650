#pragma once

#include "domain/models/fax_configuration.h"
#include "domain/models/fax_model.h"

#include <QList>

// The offline copy of the faxes (by box) and of the fax lines, in the cache
// database. Throws DatabaseException or TypeError.
class FaxDAO {
public:
    static constexpr int kPageSize = 15;
    static constexpr int kMaxConfigurations = 50;

    virtual ~FaxDAO() = default;

    // Page `page` (from 1) of the box's faxes, newest first, 15 a page
    // (`pageSize` is not used); an empty list past the end.
    virtual QList<FaxModel> getFaxes(bool outbox, int page, int pageSize) = 0;
    // Replaces the box's faxes, in one transaction.
    virtual bool insertFaxes(bool outbox, const QList<FaxModel>& faxes) = 0;
    // The first 50 fax lines in stored order (the arguments are not used).
    virtual QList<FaxConfiguration> getFaxConfigurations(int page, int limit) = 0;
    // Replaces the fax lines, in one transaction.
    virtual bool insertFaxConfigurations(const QList<FaxConfiguration>& configurations) = 0;
    // Empties both the faxes of both boxes and the fax lines.
    virtual void clearAll() = 0;
};
