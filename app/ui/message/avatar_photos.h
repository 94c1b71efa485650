#pragma once

#include "utils/rx/subscription.h"

#include <QImage>
#include <QString>

#include <functional>

// The profile photos of the conversation rows' avatars, loaded from their
// addresses on the network. Asking for an address that is neither loaded nor
// known to fail starts its one fetch; the answer comes later, announced to
// the listeners of settled().
class AvatarPhotos {
public:
    // The avatar's side in device-independent pixels.
    static constexpr int kSide = 38;

    virtual ~AvatarPhotos() = default;

    // The square picture of `address`, kSide × `devicePixelRatio` pixels on
    // each side; null while it loads and when it cannot be loaded (the row
    // shows the person icon).
    virtual QImage photo(const QString& address, qreal devicePixelRatio) = 0;
    // `settled` gets each address whose fetch ended, loaded or not.
    virtual Subscription settled(std::function<void(const QString& address)> settled) = 0;
};
