/*
 * Implements the fax cache on a shared BaseDAO, which each method asks for the database when it
 * starts; the object itself holds no faxes or lines.
 */
#pragma once

#include "data/dao/fax_dao.h"

#include <memory>

class BaseDAO;

class FaxDAOImpl : public FaxDAO {
public:
    explicit FaxDAOImpl(std::shared_ptr<BaseDAO> baseDao);

    QList<FaxModel> getFaxes(bool outbox, int page, int pageSize) override;
    bool insertFaxes(bool outbox, const QList<FaxModel>& faxes) override;
    QList<FaxConfiguration> getFaxConfigurations(int page, int limit) override;
    bool insertFaxConfigurations(const QList<FaxConfiguration>& configurations) override;
    void clearAll() override;

private:
    std::shared_ptr<BaseDAO> baseDao_;
};
