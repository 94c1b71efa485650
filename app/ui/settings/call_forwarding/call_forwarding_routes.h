#pragma once

#include "domain/models/destination.h"

#include <QList>

#include <functional>
#include <memory>

class QWidget;

// Opens the call-forwarding page as a sheet over `from` for the voice
// numbers `destinations` (the opener's records: they take every change the
// service saved). `done` gets whether something was saved.
void openCallForwardingPage(QWidget* from, std::shared_ptr<QList<Destination>> destinations,
                            std::function<void(bool saved)> done = {});
// The same for the domain's voice numbers as the call repository gives them;
// when they cannot be read the reason is shown over `from` and `done` gets
// false.
void openCallForwardingPage(QWidget* from, std::function<void(bool saved)> done);
