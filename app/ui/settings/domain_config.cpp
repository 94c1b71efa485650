/*
 * Keeps the current domain as a uuid and resolves it against the list on each read, so the setters
 * only have to change the uuid.
 */
#include "ui/settings/domain_config.h"

#include <stdexcept>
#include <utility>

DomainConfig::DomainConfig(QList<Domain> domains, std::optional<QString> currentDomainUuid)
    : domains_(std::move(domains)), currentDomainUuid_(std::move(currentDomainUuid))
{
}

const Domain& DomainConfig::currentDomain()
{
    if (domains_.isEmpty()) throw std::logic_error("DomainConfig: no domains");
    const QString uuid = currentDomainUuid_.value_or(QString());
    for (const Domain& domain : std::as_const(domains_))
        if (domain.domainUuid == uuid) return domain;
    // The fallback is written back, which is why this getter is not const.
    currentDomainUuid_ = domains_.first().domainUuid;
    return domains_.first();
}

QString DomainConfig::currentDomainName()
{
    return currentDomain().domainName;
}

void DomainConfig::changeCurrentDomainByName(const QString& name)
{
    for (const Domain& domain : std::as_const(domains_)) {
        if (domain.domainName == name) {
            currentDomainUuid_ = domain.domainUuid;
            return;
        }
    }
}

void DomainConfig::restoreCurrentDomainUuid(const std::optional<QString>& uuid)
{
    // Stored without a lookup; if no domain has this uuid, the next currentDomain() call replaces
    // it with the first domain's.
    currentDomainUuid_ = uuid;
}
