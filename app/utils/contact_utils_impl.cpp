/*
 * Answers which business contact owns a number by asking the repository for candidates and then
 * comparing digits itself. existQuorvixContact searches with the text as given, less a leading
 * plus and digit, and takes the first contact for which comparePhones accepts a phone. Answers
 * that need no repository reply are posted through a zero timer, so the caller's own code finishes
 * before its callback runs. Exceptions are logged when there is a logger, and the caller gets no
 * value.
 */
#include "utils/contact_utils_impl.h"

#include "domain/repository/quorvix_contact_repository.h"
#include "utils/logger.h"

#include <QTimer>

namespace {

// Keeps ASCII digits alone; QChar::isDigit would also let through the digits of other scripts.
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    return digits;
}

} // namespace

ContactUtilsImpl::ContactUtilsImpl(std::shared_ptr<QuorvixContactRepository> repository,
                                   std::shared_ptr<DevicePermissionManager> permissions,
                                   std::shared_ptr<Logger> logger)
    : repository_(std::move(repository)), permissions_(std::move(permissions)), logger_(std::move(logger))
{
}

bool ContactUtilsImpl::comparePhones(const QString& number, const QString& phone)
{
    const QString a = digitsOf(number), b = digitsOf(phone);
    // With ten digits on both sides, right(10) compares equal lengths: "+1 (234) 567-8901" and
    // "234-567-8901" both end in 2345678901 and match.
    if (b.size() < 10 || a.size() < 10) return false;
    return a.right(10) == b.right(10);
}

void ContactUtilsImpl::existQuorvixContact(const QString& number, Found found)
{
    // "+" and the country digit after it are left out of the search.
    const QString text = number.startsWith(QLatin1Char('+')) ? number.mid(2) : number;
    // Counts characters, punctuation included. Ten characters with fewer than ten digits are still
    // searched for, but comparePhones then refuses each candidate.
    if (text.size() <= 9) {
        QTimer::singleShot(0, [found] { found(std::nullopt); });
        return;
    }
    // Copied so that the repository's callback holds nothing of this object; comparePhones is
    // static for the same use.
    auto logger = logger_;
    auto report = [logger](const QString& what) {
        if (logger) logger->error(QStringLiteral("ContactUtils: Error in existQuorvixContact - ") + what);
    };
    try {
        repository_->searchContacts(text, [text, found, report](const Result<QList<QuorvixContact>>& result) {
            std::optional<BaseContact> match;
            try {
                if (const auto* success = result.asSuccess()) {
                    for (const QuorvixContact& contact : success->value) {
                        const bool owns = std::any_of(contact.phones.cbegin(), contact.phones.cend(),
                                                      [&](const PhoneNumber& p) { return comparePhones(text, p.phoneNumber); });
                        if (owns) {
                            match = BaseContact(contact);
                            break;
                        }
                    }
                }
            } catch (const std::exception& e) {
                report(QString::fromUtf8(e.what()));
                match.reset();
            }
            found(match);
        });
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
        QTimer::singleShot(0, [found] { found(std::nullopt); });
    }
}

void ContactUtilsImpl::existContactInPhone(const QString&, Found found)
{
    QTimer::singleShot(0, [found] { found(std::nullopt); });
}

void ContactUtilsImpl::getPhoneContacts(std::function<void(QList<BaseContact>)> answer)
{
    QTimer::singleShot(0, [answer] { answer({}); });
}
