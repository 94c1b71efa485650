/*
 * Adapts a pattern once in the constructor and a text once in Subject, so the same prepared text
 * can serve a whole set of patterns. translate() rewrites the pattern before the engine sees it,
 * and Subject builds the two copies of the text from which forEachMatch() picks by the pattern's
 * case flag. Both copies replace unit for unit, which is what lets match offsets be used on the
 * original text.
 */
#include "ui/message/conversation/ecma_reg_exp.h"

#include <QChar>

#include <vector>

namespace {

// The non-ASCII characters of the Basic Multilingual Plane whose lower,
// upper or folded case is an ASCII letter.
const std::vector<char16_t>& foldingToAscii()
{
    // The scan over the plane runs on the first call only, and later calls reuse the list. The
    // counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the loop
    // would never end.
    static const std::vector<char16_t> list = [] {
        std::vector<char16_t> out;
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (QChar::isSurrogate(c)) continue;
            if (QChar::toLower(c) < 0x80 || QChar::toUpper(c) < 0x80 || QChar::toCaseFolded(c) < 0x80)
                out.push_back(char16_t(c));
        }
        return out;
    }();
    return list;
}

bool foldsToAscii(char16_t unit)
{
    if (unit < 0x80) return false;
    for (const char16_t c : foldingToAscii())
        if (c == unit) return true;
    return false;
}

}  // namespace

EcmaRegExp::Subject::Subject(const QString& text) : exact(text)
{
    const qsizetype n = text.size();
    const QChar* units = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i].unicode();
        if (!QChar::isSurrogate(u)) continue;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1].unicode())) {
            // Steps over the low half of a valid pair, which would otherwise be taken for a lone
            // surrogate. D83D DE00 stays as it is, while D83D followed by "a" becomes U+FFFD and
            // "a".
            ++i;
            continue;
        }
        exact[i] = QChar(QChar::ReplacementCharacter);
    }
    caseless = exact;
    for (qsizetype i = 0; i < n; ++i) {
        if (foldsToAscii(exact.at(i).unicode())) caseless[i] = QChar(QChar::ReplacementCharacter);
    }
}

EcmaRegExp::EcmaRegExp(const QString& pattern, bool caseInsensitive)
    : re_(translate(pattern),
          caseInsensitive ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption),
      caseless_(caseInsensitive)
{
}

QString EcmaRegExp::whiteSpaceMembers()
{
    return QStringLiteral(R"(\x{09}-\x{0D}\x{20}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F})"
                          R"(\x{3000}\x{FEFF})");
}

QString EcmaRegExp::translate(const QString& pattern)
{
    const QString members = whiteSpaceMembers();
    QString out;
    out.reserve(pattern.size() + 4 * members.size());
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            // Consuming the escaped character here keeps "\[" and "\]" from switching inClass, and
            // makes "\\s" a backslash followed by a plain "s".
            const QChar next = pattern.at(++i);
            if (next == QLatin1Char('s')) {
                // Inside a class the bare members join the existing brackets, so "[\s,]" gets one
                // list; outside, "\s+" needs brackets of its own for the "+" to cover the whole
                // set.
                out += inClass ? members : QLatin1Char('[') + members + QLatin1Char(']');
            } else if (next == QLatin1Char('S') && !inClass) {
                out += QStringLiteral("[^") + members + QLatin1Char(']');
            } else {
                // "\S" inside a class has no member list; no pattern here
                // uses it.
                Q_ASSERT(!(next == QLatin1Char('S') && inClass));
                out += c;
                out += next;
            }
            continue;
        }
        if (!inClass && c == QLatin1Char('[')) inClass = true;
        else if (inClass && c == QLatin1Char(']')) inClass = false;
        out += c;
    }
    return out;
}

void EcmaRegExp::forEachMatch(const Subject& subject, const std::function<void(const Match&)>& visit) const
{
    QRegularExpressionMatchIterator it = re_.globalMatch(caseless_ ? subject.caseless : subject.exact);
    while (it.hasNext()) {
        Match m;
        m.match = it.next();
        m.start = m.match.capturedStart(0);
        m.end = m.match.capturedEnd(0);
        visit(m);
    }
}
