#include "domain/exceptions/server_exception.h"

#include "domain/exceptions/type_error.h"
#include "res/strings/custom_localizations_delegate.h"

#include <QJsonObject>

#include <functional>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

QString nullable(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("null");
}

// Reads an optional text member; a member of another type is a type error.
std::optional<QString> optionalText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) throw TypeError(QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString();
}

}  // namespace

ServerException::ServerException(int code, std::optional<QString> message, std::optional<QString> path)
    : ServerException(std::optional<int>(code), std::move(message), std::move(path))
{
}

ServerException::ServerException(std::optional<int> code, std::optional<QString> message, std::optional<QString> path)
    : code_(code), message_(std::move(message)), path_(std::move(path))
{
    refreshWhat();
}

ServerException ServerException::fromJson(int status, const QJsonValue& /*body*/, const QString& path)
{
    if (status == 401) return ServerException(kUnauthorizedUnrecovered, QString(), path);
    ServerException e(status, std::nullopt, path);
    e.parseMessage();
    return e;
}

ServerException ServerException::fromString(std::optional<int> status, const QByteArray& /*body*/)
{
    const QString path = QStringLiteral("/api/faxes");
    if (status && *status == 401) return ServerException(kUnauthorizedUnrecovered, QString(), path);
    ServerException e(status, std::nullopt, path);
    e.parseMessage();
    return e;
}

ServerException ServerException::validationError(int status, const QJsonValue& body)
{
    const QJsonObject object = body.toObject();
    const std::optional<QString> detail = optionalText(object, QStringLiteral("detail"));
    const std::optional<QString> message = optionalText(object, QStringLiteral("message"));
    const auto has = [](const std::optional<QString>& member, const char* needle) {
        return member && member->contains(QLatin1String(needle), Qt::CaseSensitive);
    };

    struct Row {
        const std::optional<QString>* member;
        const char* needle;
        std::optional<int> status;
        QString (StringsBase::*text)() const;
    };
    const Row rows[] = {
        {&detail, "The contact number must be unique", std::nullopt, &StringsBase::contactMustBeUnique},
        {&message, "Invalid credentials", 401, &StringsBase::notValidCredentials},
        {&detail, "This value is too long. It should have 500", 400, &StringsBase::longTextMessage},
        {&detail, "is not a valid phone number", 400, &StringsBase::invalidPhoneNumber},
        {&detail, "Card number is invalid", 400, &StringsBase::invalidCardNumber},
        {&detail, "The invoice is not open", 400, &StringsBase::invoiceNotOpen},
        {&detail, "This payment was already sent", 400, &StringsBase::paymentAlreadySent},
        {&message, "Invalid two-factor authentication code", 401, &StringsBase::notValidTwoFactorCode},
    };
    for (const Row& row : rows) {
        if (has(*row.member, row.needle) && (!row.status || *row.status == status))
            return ServerException(status, std::invoke(row.text, strings()), std::nullopt);
    }
    ServerException e(status, std::nullopt, std::nullopt);
    e.parseMessage();
    return e;
}

void ServerException::parseMessage()
{
    const StringsBase& s = strings();
    if (!code_) {
        message_ = s.internalServerError() + QStringLiteral(" -1");
    } else {
        switch (*code_) {
        case 400: message_ = s.badRequest(); break;
        case 404: message_ = s.notFound(); break;
        case 403: message_ = s.forbidden(); break;
        case 401: message_ = s.notAuthorization(); break;
        default: message_ = s.internalServerError(); break;
        }
    }
    refreshWhat();
}

QString ServerException::toString() const
{
    if (message_) return *message_;
    return QStringLiteral("Error ") + (code_ ? QString::number(*code_) : QStringLiteral("null"));
}

QString ServerException::toLogInfo() const
{
    return QStringLiteral("[%1] %2 (%3)")
        .arg(code_ ? QString::number(*code_) : QStringLiteral("null"), nullable(message_), nullable(path_));
}
