#pragma once

// What the security page shows of the second factor: whether the account
// signs in with one and whether this computer is a trusted device for it.
struct TwoFactorUIModel {
    // From the stored flag; after a registration, the service's answer.
    bool deviceTrusted = false;
    bool twoFactorEnable = false;

    bool operator==(const TwoFactorUIModel&) const = default;
};
