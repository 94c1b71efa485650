#include "data/dao/base_dao_impl.h"

#include "domain/exceptions/database_exception.h"
#include "utils/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

const QString BaseDAOImpl::kFileName = QStringLiteral("quorvix.db");

BaseDAOImpl::BaseDAOImpl(QString directory) : directory_(std::move(directory)) {}

BaseDAOImpl::~BaseDAOImpl()
{
    // After the application object is gone (static destruction at exit) the
    // SQL driver may already be unloaded; the process end closes the file.
    if (open_ && QCoreApplication::instance()) close();
}

void BaseDAOImpl::close()
{
    closeConnection(connectionName_);
    open_ = false;
}

const QStringList& BaseDAOImpl::tableNames()
{
    static const QStringList names{
        QStringLiteral("AudioCache"),        QStringLiteral("DestinationSettings"), QStringLiteral("SimPhoneNumber"),
        QStringLiteral("FrequentContact"),   QStringLiteral("callTable"),           QStringLiteral("faxTable"),
        QStringLiteral("messageTable"),      QStringLiteral("metaTable"),           QStringLiteral("voiceMailTable"),
        QStringLiteral("contactTable"),      QStringLiteral("conversationTable"),   QStringLiteral("extensionTable"),
        QStringLiteral("faxConfigurationTable"), QStringLiteral("destinationTable")};
    return names;
}

const QStringList& BaseDAOImpl::createStatements()
{
    static const QStringList statements{
        QStringLiteral("CREATE TABLE AudioCache (id INTEGER PRIMARY KEY, fileId TEXT, fileUri TEXT)"),
        QStringLiteral("CREATE TABLE DestinationSettings (id INTEGER PRIMARY KEY, destinationId TEXT, phoneNumber TEXT, type TEXT)"),
        QStringLiteral("CREATE TABLE SimPhoneNumber (id INTEGER PRIMARY KEY, phoneNumber TEXT, verify INTEGER)"),
        QStringLiteral("CREATE TABLE FrequentContact (id INTEGER PRIMARY KEY, frequentContactId TEXT, frequentContactAction INTEGER, frequentContactDate TEXT)"),
        QStringLiteral("CREATE TABLE callTable (id INTEGER PRIMARY KEY, dataId TEXT, definition TEXT)"),
        QStringLiteral("CREATE TABLE faxTable (id INTEGER PRIMARY KEY, dataId TEXT, definition TEXT, date TEXT, fileURL TEXT, sendType TEXT)"),
        QStringLiteral("CREATE TABLE messageTable (id INTEGER PRIMARY KEY, dataId TEXT, destination TEXT, definition TEXT, date TEXT, fileURL TEXT, messageType TEXT)"),
        QStringLiteral("CREATE TABLE metaTable (id INTEGER PRIMARY KEY, metaType TEXT, metaTotal INTEGER, totalByPage INTEGER, currentPage INTEGER)"),
        QStringLiteral("CREATE TABLE voiceMailTable (id INTEGER PRIMARY KEY, dataId TEXT, definition TEXT)"),
        QStringLiteral("CREATE TABLE contactTable (id INTEGER PRIMARY KEY, dataId TEXT, definition TEXT)"),
        QStringLiteral("CREATE TABLE conversationTable (id INTEGER PRIMARY KEY, dataId TEXT, definition TEXT)"),
        QStringLiteral("CREATE TABLE extensionTable (id INTEGER PRIMARY KEY, dataId TEXT, definition TEXT)"),
        QStringLiteral("CREATE TABLE faxConfigurationTable (id INTEGER PRIMARY KEY, dataId TEXT, definition TEXT)"),
        QStringLiteral("CREATE TABLE destinationTable (id INTEGER PRIMARY KEY, dataId TEXT, definition TEXT, definitionType TEXT, favorite TEXT)"),
    };
    return statements;
}

const QStringList& BaseDAOImpl::indexStatements()
{
    static const QStringList statements = [] {
        const std::pair<const char*, const char*> pairs[] = {
            {"callTable", "dataId"},         {"faxTable", "dataId"},           {"faxTable", "sendType"},
            {"messageTable", "dataId"},      {"messageTable", "destination"},  {"voiceMailTable", "dataId"},
            {"contactTable", "dataId"},      {"conversationTable", "dataId"},  {"extensionTable", "dataId"},
            {"faxConfigurationTable", "dataId"}, {"destinationTable", "dataId"}, {"AudioCache", "fileId"},
            {"DestinationSettings", "type"}, {"FrequentContact", "frequentContactId"}};
        QStringList out;
        for (const auto& [table, column] : pairs) {
            const QString t = QLatin1String(table), c = QLatin1String(column);
            out << QStringLiteral("CREATE INDEX IF NOT EXISTS idx_%1_%2 ON %1(%2)").arg(t, c);
        }
        return out;
    }();
    return statements;
}

QString BaseDAOImpl::directory() const
{
    if (!directory_.isEmpty()) return directory_;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) throw DatabaseException(QStringLiteral("no application data directory"));
    return dir;
}

QString BaseDAOImpl::databasePath() const
{
    return directory() + QLatin1Char('/') + kFileName;
}

QString BaseDAOImpl::connectionName() const
{
    return QStringLiteral("quorvix_cache:") + databasePath();
}

void BaseDAOImpl::buildSchema(QSqlDatabase& db)
{
    QSqlQuery version = exec(db, QStringLiteral("PRAGMA user_version"));
    const int stored = version.next() ? version.value(0).toInt() : 0;
    version.finish();
    if (stored != kVersion) {
        // A fresh file, an older one, or one this build does not know: the
        // cache is rebuilt from nothing.
        inTransaction(db, [&] {
            for (const QString& table : tableNames()) exec(db, QStringLiteral("DROP TABLE IF EXISTS ") + table);
            for (const QString& statement : createStatements()) exec(db, statement);
            exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kVersion));
        });
    }
    inTransaction(db, [&] {
        for (const QString& statement : indexStatements()) exec(db, statement);
    });
}

QSqlDatabase BaseDAOImpl::openDataBase()
{
    if (open_ && QSqlDatabase::contains(connectionName_)) return QSqlDatabase::database(connectionName_, false);
    const QString name = connectionName();

    if (!PrivateFiles::makeFolder(directory())) throw DatabaseException(QStringLiteral("cannot create the cache folder"));
    try {
        QSqlDatabase db = openConnection(name, databasePath(), [this](QSqlDatabase& db) { buildSchema(db); });
        open_ = true;
        connectionName_ = name;
        return db;
    } catch (const std::exception& e) {
        throw DatabaseException(QStringLiteral("cannot open the cache database: ") + QString::fromUtf8(e.what()));
    }
}

bool BaseDAOImpl::initDeleteDb()
{
    const QString dir = directory();
    if (!QDir(dir).exists()) return true;
    close();
    const QString path = databasePath();
    for (const QString& file : {path, path + QStringLiteral("-journal")}) {
        if (QFile::exists(file) && !QFile::remove(file))
            throw DatabaseException(QStringLiteral("cannot delete the cache database"));
    }
    return true;
}
