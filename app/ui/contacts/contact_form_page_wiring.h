#pragma once

#include "domain/models/quorvix_contact.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <QString>

#include <optional>

class QWidget;

// How both contact forms show their controller's streams: every error text
// as the error snackbar; a saved contact as the "Contact Saved" toast and
// the sheet closing with that contact.
namespace ContactFormPageWiring {

Subscription showErrors(BehaviorSubject<std::optional<QString>>& errors, QWidget* page);
Subscription closeOnSaved(BehaviorSubject<QuorvixContact>& saved, QWidget* page);

}  // namespace ContactFormPageWiring
