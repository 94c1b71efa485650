#pragma once

#include "utils/rx/behavior_subject.h"
#include "utils/rx/publish_subject.h"

// Base of every screen controller. dispose() releases what the controller
// holds (closes its subjects); it is called once, when the screen goes.
class BaseBloC {
public:
    virtual ~BaseBloC() = default;
    virtual void dispose() = 0;
};

// Publishes `value` unless the subject is closed (then it is dropped).
template <class S, class V>
void sinkAdd(S& subject, const V& value)
{
    if (!subject.isClosed()) subject.add(value);
}
