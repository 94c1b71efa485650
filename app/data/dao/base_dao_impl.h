#pragma once

#include "data/dao/base_dao.h"

#include <QStringList>

// Owns the cache database: version 15, fourteen tables and their indexes.
// Any other stored version is dropped and recreated; nothing is migrated.
class BaseDAOImpl : public BaseDAO {
public:
    static constexpr int kVersion = 15;
    static const QString kFileName;  // "quorvix.db"

    // `directory` empty: the application data directory.
    explicit BaseDAOImpl(QString directory = {});
    // Closes the handle (the process's one lives until the process ends).
    ~BaseDAOImpl() override;
    BaseDAOImpl(const BaseDAOImpl&) = delete;
    BaseDAOImpl& operator=(const BaseDAOImpl&) = delete;

    QSqlDatabase openDataBase() override;
    bool initDeleteDb() override;

    static const QStringList& tableNames();
    static const QStringList& createStatements();
    static const QStringList& indexStatements();

    QString databasePath() const;

private:
    QString directory() const;
    QString connectionName() const;
    void buildSchema(QSqlDatabase& db);
    void close();

    QString directory_;
    QString connectionName_;
    bool open_ = false;
};
