#include "data/network/api_route.h"

#include <QRegularExpression>
#include <QUrl>

#include <stdexcept>

namespace {
const QRegularExpression& placeholder()
{
    static const QRegularExpression re(QStringLiteral("\\{[^}/]*\\}"));
    return re;
}

QString encode(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
} // namespace

ApiRoute::ApiRoute(QString pattern, QStringList values) : pattern_(std::move(pattern)), values_(std::move(values))
{
    if (pattern_.count(placeholder()) != values_.size()) {
        throw std::invalid_argument("ApiRoute: placeholders and values differ in number");
    }
}

ApiRoute& ApiRoute::query(const QString& key, const QString& value)
{
    query_.append({key, value});
    return *this;
}

QString ApiRoute::path() const
{
    QString out;
    qsizetype last = 0;
    int index = 0;
    auto it = placeholder().globalMatch(pattern_);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += pattern_.mid(last, m.capturedStart() - last);
        QString segment = encode(values_.at(index++));
        // "." and ".." would move within the path once a server normalises it.
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            segment.replace(QLatin1Char('.'), QLatin1String("%2E"));
        out += segment;
        last = m.capturedEnd();
    }
    out += pattern_.mid(last);
    return out;
}

bool ApiRoute::hasEmptyValue() const
{
    for (const QString& v : values_)
        if (v.isEmpty()) return true;
    return false;
}

QString ApiRoute::queryText() const
{
    QString out;
    for (const auto& [key, value] : query_) {
        out += out.isEmpty() ? QLatin1Char('?') : QLatin1Char('&');
        out += encode(key) + QLatin1Char('=') + encode(value);
    }
    return out;
}

QString ApiRoute::logTarget() const
{
    QString out = pattern_;
    for (qsizetype i = 0; i < query_.size(); ++i) {
        const QString key = encode(query_.at(i).first);
        out += (i == 0 ? QLatin1Char('?') : QLatin1Char('&')) + key + QStringLiteral("={") + key + QLatin1Char('}');
    }
    return out;
}
