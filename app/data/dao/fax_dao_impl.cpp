/*
 * Keeps faxes and fax lines as JSON text in two cache tables, with FaxConverter turning each row's
 * definition into a model and back. An insert deletes the old rows and adds the new ones in one
 * transaction, so readers are not left with half a list. Faxes are sorted and paged in memory,
 * because the date is taken from the decoded model and the query returns the box's rows without an
 * order.
 */
#include "data/dao/fax_dao_impl.h"

#include "data/converters/fax_converter.h"
#include "data/converters/json_fields.h"
#include "data/dao/base_dao.h"

#include <algorithm>

namespace {

// Value of the sendType column that keeps the two boxes apart in one table. Reading, deleting and
// inserting all use it, so replacing one box leaves the other's rows alone.
QString sendType(bool outbox)
{
    return outbox ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

FaxDAOImpl::FaxDAOImpl(std::shared_ptr<BaseDAO> baseDao) : baseDao_(std::move(baseDao)) {}

QList<FaxModel> FaxDAOImpl::getFaxes(bool outbox, int page, int /*pageSize*/)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    QSqlQuery query = BaseDAO::exec(db, QStringLiteral("SELECT dataId, definition FROM faxTable WHERE sendType = ?"),
                                    {sendType(outbox)});
    QList<FaxModel> faxes;
    // The whole box is decoded whichever page is asked for, so a single row that does not decode
    // makes every page of that box fail.
    while (query.next()) {
        faxes << FaxConverter::faxFromJson(
            JsonFields::parseObject(query.value(1).toString(), QStringLiteral("a cached fax")));
    }
    // Newest first; a fax without a date goes after every dated one.
    std::stable_sort(faxes.begin(), faxes.end(), [](const FaxModel& a, const FaxModel& b) {
        // If a date is missing, a comes first only when it alone has one. Two undated faxes
        // therefore compare as equal, as a strict ordering requires, and the stable sort keeps
        // them in query order.
        if (!a.faxDate || !b.faxDate) return a.faxDate.has_value() && !b.faxDate.has_value();
        return *a.faxDate > *b.faxDate;
    });
    // Page 3 starts at 2 * 15 = 30, so with 32 faxes it holds the last two; page 4 starts at 45
    // and is empty.
    const qsizetype start = static_cast<qsizetype>(std::max(page - 1, 0)) * kPageSize;
    if (page < 1 || start >= faxes.size()) return {};
    return faxes.mid(start, kPageSize);
}

bool FaxDAOImpl::insertFaxes(bool outbox, const QList<FaxModel>& faxes)
{
    QSqlDatabase db = baseDao_->openDataBase();
    BaseDAO::inTransaction(db, [&] {
        BaseDAO::exec(db, QStringLiteral("DELETE FROM faxTable WHERE sendType = ?"), {sendType(outbox)});
        for (const FaxModel& fax : faxes) {
            // A fax without a file uuid is still stored, with NULL as its dataId.
            BaseDAO::exec(db, QStringLiteral("INSERT INTO faxTable (dataId, sendType, definition) VALUES (?, ?, ?)"),
                          {fax.faxFileUuid ? QVariant(*fax.faxFileUuid) : QVariant(), sendType(outbox),
                           JsonFields::toText(FaxConverter::faxToJson(fax))});
        }
    });
    return true;
}

QList<FaxConfiguration> FaxDAOImpl::getFaxConfigurations(int /*page*/, int /*limit*/)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    // Rows past the fiftieth stay in the table but are not returned.
    QSqlQuery query = BaseDAO::exec(
        db, QStringLiteral("SELECT dataId, definition FROM faxConfigurationTable ORDER BY id LIMIT ?"),
        {kMaxConfigurations});
    QList<FaxConfiguration> lines;
    while (query.next()) {
        lines << FaxConverter::faxConfigurationFromJson(
            JsonFields::parseObject(query.value(1).toString(), QStringLiteral("a cached fax line")));
    }
    return lines;
}

bool FaxDAOImpl::insertFaxConfigurations(const QList<FaxConfiguration>& configurations)
{
    QSqlDatabase db = baseDao_->openDataBase();
    BaseDAO::inTransaction(db, [&] {
        BaseDAO::exec(db, QStringLiteral("DELETE FROM faxConfigurationTable"));
        for (const FaxConfiguration& line : configurations) {
            BaseDAO::exec(db, QStringLiteral("INSERT INTO faxConfigurationTable (dataId, definition) VALUES (?, ?)"),
                          {line.faxUuid, JsonFields::toText(FaxConverter::faxConfigurationToJson(line))});
        }
    });
    return true;
}

void FaxDAOImpl::clearAll()
{
    QSqlDatabase db = baseDao_->openDataBase();
    // One transaction for both tables, so they are emptied together or not at all.
    BaseDAO::inTransaction(db, [&] {
        BaseDAO::exec(db, QStringLiteral("DELETE FROM faxTable"));
        BaseDAO::exec(db, QStringLiteral("DELETE FROM faxConfigurationTable"));
    });
}
