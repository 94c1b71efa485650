#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One of the PBX's four call-park slots as the softphone shows it.
struct ParkSlot {
    // 1 to 4; position n has the n-th code.
    int position = 0;
    // "*5901" … "*5904".
    QString code;
    // A call is parked in the slot.
    bool busy = false;
    // The parked party's label.
    std::optional<QString> caller;
    // When the slot was seen or marked busy (local time).
    std::optional<QDateTime> parkedAt;
    // This user parked the call.
    bool parkedByMe = false;

    // The same slot with these values; a free slot keeps no caller, no time
    // and no parked-by-me mark, whatever is passed.
    ParkSlot copyWith(bool busyNow, std::optional<QString> callerNow = std::nullopt,
                      std::optional<QDateTime> parkedAtNow = std::nullopt, bool parkedByMeNow = false) const
    {
        ParkSlot s;
        s.position = position;
        s.code = code;
        s.busy = busyNow;
        if (busyNow) {
            s.caller = std::move(callerNow);
            s.parkedAt = std::move(parkedAtNow);
            s.parkedByMe = parkedByMeNow;
        }
        return s;
    }

    bool operator==(const ParkSlot&) const = default;
};
