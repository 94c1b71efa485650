#pragma once

#include "domain/models/call.h"

// A row of the recent calls: the call and its position in the list the
// controller received. Rows are always drawn in their one-line form.
struct CallItem {
    Call call;
    int index = 0;
    bool expanded = false;

    bool operator==(const CallItem&) const = default;
};
