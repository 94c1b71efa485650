#include "sip/sip_call_model.h"

namespace {
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

QString SipCallModel::toString() const
{
    return QStringLiteral("CallState: ") + callStateText(state) + QStringLiteral(" phoneNumber: ") + phoneNumber +
           QStringLiteral(" iceState: ") + (iceState ? iceConnectionStateText(*iceState) : QStringLiteral("null")) +
           QStringLiteral(" fromAppClose: ") + boolText(fromAppClose) + QStringLiteral(" insideCallPage: ") +
           boolText(insideCallPage);
}
