#pragma once

#include "di/injector.h"
#include "utils/logger.h"

#include <QString>

#include <memory>

// Base of a screen: takes a fresh controller of type B from the registry when
// the screen is created and disposes it with the screen. Pages derive from
// QWidget and from this class.
template <class B>
class StateWithBloC {
public:
    explicit StateWithBloC(const char* stateName)
        : stateName_(QString::fromLatin1(stateName)),
          logger(Injector::instance()->getLogger()),
          bloc(Injector::instance()->getNewBloc<B>())
    {
        logger->log(stateName_ + QStringLiteral(" initState"));
    }

    virtual ~StateWithBloC()
    {
        bloc->dispose();
        logger->log(stateName_ + QStringLiteral(" dispose"));
    }

    StateWithBloC(const StateWithBloC&) = delete;
    StateWithBloC& operator=(const StateWithBloC&) = delete;

private:
    QString stateName_;

protected:
    const std::shared_ptr<Logger> logger;
    const std::shared_ptr<B> bloc;
};
