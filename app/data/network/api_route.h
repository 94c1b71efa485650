#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The path and query of one request. The route is written as a pattern, e.g.
// "/api/devtoken/{token}"; every "{…}" is replaced, in order, by one of the
// values, percent-encoded as one path segment, and every query value is
// percent-encoded too, so text typed by a user can never add a parameter or
// change the path. Reports and log lines show the pattern, never the values.
class ApiRoute {
public:
    // A fixed path without placeholders.
    ApiRoute(const char* path) : ApiRoute(QString::fromUtf8(path)) {}
    // Throws std::invalid_argument when the number of values differs from
    // the number of placeholders.
    explicit ApiRoute(QString pattern, QStringList values = {});

    // Appends "key=value" to the query.
    ApiRoute& query(const QString& key, const QString& value);

    // The pattern, e.g. "/api/devtoken/{token}".
    const QString& pattern() const { return pattern_; }
    // The encoded path, e.g. "/api/devtoken/a%2Fb".
    QString path() const;
    // Whether a placeholder's value is empty: the path would then name the
    // parent resource ("/api/devtoken/" for "/api/devtoken/{token}"), so
    // NetworkHandler refuses to send it.
    bool hasEmptyValue() const;
    // "" or "?k=v&…", encoded.
    QString queryText() const;
    // path() + queryText().
    QString target() const { return path() + queryText(); }
    // The pattern with the query keys and no values, for log lines:
    // "/api/contacts?page={page}&terms={terms}".
    QString logTarget() const;

private:
    QString pattern_;
    QStringList values_;
    QList<QPair<QString, QString>> query_;
};
