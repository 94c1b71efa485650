#pragma once

#include "utils/rx/behavior_subject.h"

// Mix-in of controllers: a loading flag, false until set.
class LoadingBloC {
public:
    virtual ~LoadingBloC() = default;

    bool isLoading() const { return loading_.hasValue() && loading_.value(); }
    void setIsLoading(bool value)
    {
        if (!loading_.isClosed()) loading_.add(value);
    }
    BehaviorSubject<bool>& isLoadingStream() { return loading_; }
    void disposeLoadingBloC() { loading_.close(); }

private:
    BehaviorSubject<bool> loading_{false};
};
