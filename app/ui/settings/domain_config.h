#pragma once

#include "domain/models/domain.h"

#include <QList>
#include <QString>

#include <optional>

// The domain switcher's model: the signed-in user's domains in the
// service's order and the current one. The settings controller holds one
// and the page reads it; a change of the current domain edits it in place.
class DomainConfig {
public:
    DomainConfig(QList<Domain> domains, std::optional<QString> currentDomainUuid);

    const QList<Domain>& domains() const { return domains_; }
    const std::optional<QString>& currentDomainUuid() const { return currentDomainUuid_; }

    // The domain whose uuid is the current one; when none matches, the first
    // domain becomes current. Never asked of an empty list.
    const Domain& currentDomain();
    QString currentDomainName();
    // The first domain named exactly `name` becomes current; an unknown name
    // changes nothing.
    void changeCurrentDomainByName(const QString& name);
    // Makes the domain with this uuid current again (nothing when unknown).
    void restoreCurrentDomainUuid(const std::optional<QString>& uuid);

private:
    QList<Domain> domains_;
    std::optional<QString> currentDomainUuid_;
};
