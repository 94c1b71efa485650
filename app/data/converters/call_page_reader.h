#pragma once

#include "domain/models/call.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

class LocalClock;

// Reads the calls of a call-history answer straight from its UTF-8 text,
// without building a QJsonDocument (a page of 10,000 calls is read several
// times faster). It gives exactly what QJsonDocument::fromJson followed by
// CallConverter::callFromJson gives, and it answers only for text it reads
// with certainty: strict JSON of the page's usual shape. For anything else it
// answers none and the caller uses the general reader, which also raises the
// errors of a malformed answer: a document or value the general parser reads
// differently or refuses (a byte-order mark, raw control characters in a
// text, escapes other than JSON's, invalid UTF-8, numbers with an exponent
// or many digits, nesting deeper than a few levels), a repeated member, a
// member of the wrong type, a date-time that does not parse, an escaped key,
// a fractional duration number.
//
// The rare nested parts read by their own converters (a call-block rule, an
// extension's destination) are parsed on their own with QJsonDocument.
class CallPageReader {
public:
    static std::optional<QList<std::optional<Call>>> read(QByteArrayView utf8, const LocalClock& clock);
};
