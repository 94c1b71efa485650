/*
 * Turns loaded values and the user's role into what a settings row shows, with no widget or stream
 * involved. Each builder tests the role first, then whether a value has arrived, and formats a
 * subtitle only at the end. A state is plain data, which SettingsPage copies onto a row at every
 * refresh.
 */
#include "ui/settings/settings_entry_state.h"

#include "res/strings/custom_localizations_delegate.h"
#include "utils/app_utils.h"

#include <cmath>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

} // namespace

SettingsEntryState SettingsEntryState::callingMode(bool callAccess, int mode)
{
    SettingsEntryState state;
    state.locked = !callAccess;
    // A mode other than 1 or 2 reads as not configured, and so does any mode without call access;
    // the page passes 0 until a mode is known.
    if (callAccess && mode == 1) state.subtitle = QStringLiteral("VoIP");
    else if (callAccess && mode == 2) state.subtitle = strings().cellular();
    else state.subtitle = strings().notConfigured();
    return state;
}

SettingsEntryState SettingsEntryState::callForwarding(bool callAccess, const std::optional<QString>& summary)
{
    SettingsEntryState state;
    if (!callAccess) {
        state.locked = true;
        state.subtitle = strings().off();
        return state;
    }
    // No value means the answer is still on the way, while an empty text means nothing is
    // forwarded, so the two must stay apart.
    if (!summary) {
        state.loading = true;
        return state;
    }
    if (summary->isEmpty()) {
        state.subtitle = strings().off();
        return state;
    }
    // A 40-character summary becomes 31 characters plus three dots, 34 in all; one of 33 stays
    // whole.
    const QString shown = summary->size() >= 34 ? summary->left(31) + QStringLiteral("...") : *summary;
    state.subtitle = strings().on() + QStringLiteral(": ") + shown;
    return state;
}

SettingsEntryState SettingsEntryState::smsSettings(bool textingAccess, const BusinessNumberConfigRef& config)
{
    SettingsEntryState state;
    if (!textingAccess) {
        state.locked = true;
        return state;
    }
    // Tested before the loading case, since an unavailable config without a selected number would
    // otherwise show the spinner.
    if (config && config->unavailable) return state;
    if (!config || !config->selectedNumber) {
        state.loading = true;
        return state;
    }
    if (!config->selectedNumber->isEmpty()) state.subtitle = AppUtils::showPhoneNumberInFormat(*config->selectedNumber);
    return state;
}

SettingsEntryState SettingsEntryState::billing(bool admin, const std::optional<double>& balance)
{
    SettingsEntryState state;
    if (!admin) {
        // Says who can open it, so the lock does not read as a fault.
        state.locked = true;
        state.subtitle = strings().billingForAdministrator();
        return state;
    }
    if (!balance) {
        state.loading = true;
        return state;
    }
    // Zero, negative and non-finite balances leave the subtitle empty; 12.5 gives "$12.50".
    if (std::isfinite(*balance) && *balance > 0)
        state.subtitle = QStringLiteral("$") + QString::number(*balance, 'f', 2);
    return state;
}

QString SettingsEntryState::domainLabel(const Domain& domain, int limit)
{
    const QString description = domain.domainDescription.value_or(QString());
    if (description.isEmpty()) return domain.domainName;
    // The dots come on top of the limit: with 30, a description of 31 characters ends up 33 long.
    if (description.size() > limit) return description.left(limit) + QStringLiteral("...");
    return description;
}
