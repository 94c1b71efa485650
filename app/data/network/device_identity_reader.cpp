#include "data/network/device_identity_reader.h"

#include "utils/app_utils.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<DeviceIdentity> readDeviceIdentity()
{
    const QString id = AppUtils::deviceId();
    if (id.isEmpty()) return std::nullopt;
    QJsonObject agent;
    const QMap<QString, QString> description = AppUtils::deviceAgent();
    for (auto it = description.cbegin(); it != description.cend(); ++it) agent.insert(it.key(), it.value());
    return DeviceIdentity{id, QString::fromUtf8(QJsonDocument(agent).toJson(QJsonDocument::Compact))};
}
