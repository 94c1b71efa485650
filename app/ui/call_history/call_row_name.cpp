#include "ui/call_history/call_row_name.h"

#include "utils/app_utils.h"

namespace {

constexpr int kLongestWhole = 23;

// Characters, not UTF-16 units: a name is never cut inside one.
qsizetype characterCount(const QString& text)
{
    return static_cast<qsizetype>(text.toUcs4().size());
}

}  // namespace

QString callRowName(const std::optional<QString>& contactName, const std::optional<QString>& callerIdName,
                    const QString& number)
{
    try {
        QString name;
        if (contactName) name = *contactName;
        else if (callerIdName && !callerIdName->isEmpty()) name = *callerIdName;
        else name = number;
        if (AppUtils::checkValidUSAPhoneNumber(name)) name = AppUtils::showPhoneNumberInFormat(name);
        if (characterCount(name) <= kLongestWhole) return name;
        return AppUtils::runeSubstring(name) + QStringLiteral("...");
    } catch (...) {
        return QString();
    }
}
