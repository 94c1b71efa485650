#pragma once

#include "domain/models/domain.h"
#include "ui/settings/business_number_config.h"

#include <QString>

#include <optional>

// What a settings entry shows for the values loaded so far: the lock when
// the user's role does not allow it, the loading form (a spinner, no
// subtitle, no tap) while its value is on the way, and its subtitle.
struct SettingsEntryState {
    bool locked = false;
    bool loading = false;
    QString subtitle;

    bool operator==(const SettingsEntryState&) const = default;

    // Calling mode: "VoIP", "Cellular" or "Not Configured".
    static SettingsEntryState callingMode(bool callAccess, int mode);
    // Call forwarding: "OFF", or "ON: " and the summary (34 characters or
    // more cut to 31 and "...").
    static SettingsEntryState callForwarding(bool callAccess, const std::optional<QString>& summary);
    // SMS settings: the favourite texting number in display form.
    static SettingsEntryState smsSettings(bool textingAccess, const BusinessNumberConfigRef& config);
    // Billing: "$" and the balance with two decimals when above zero;
    // without the role, locked, saying that the company's administrator
    // handles it.
    static SettingsEntryState billing(bool admin, const std::optional<double>& balance);

    // A domain's label: its description when it has one, cut to `limit`
    // characters and "..."; else its name, whole.
    static QString domainLabel(const Domain& domain, int limit);
    static constexpr int kCardLabelLimit = 30;
    static constexpr int kMenuLabelLimit = 35;
};
