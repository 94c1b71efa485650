#pragma once

#include "domain/models/fax_model.h"

#include <QDateTime>
#include <QString>

// The name a downloaded fax document is saved under (without extension):
// the digits of the fax's caller-ID number, or, without any, the letters,
// digits and dashes of the fax's id, or "fax"; then "_" and the local time
// ("2026-12-17T08-49-25"). Only those characters ever reach the name, so it
// names a file directly inside the download folder.
namespace FaxDocumentName {
QString of(const FaxModel& fax, const QDateTime& now);
}
