#pragma once

#include <QRegularExpression>
#include <QString>

#include <functional>

// A regular expression written for ECMAScript (no unicode, multi-line or
// dot-all flag), run on Qt's engine with the same matches:
//
// - "\s" is spelled out as ECMAScript's white space and line terminators
//   (no-break space, U+1680, U+2000-U+200A, the line and paragraph
//   separators, U+202F, U+205F, U+3000, U+FEFF besides the ASCII ones);
//   "\d", "\w" and "\b" are ASCII in both engines.
// - Case-insensitive patterns never match a non-ASCII character to an ASCII
//   letter (ECMAScript keeps "ſ" from "s" and the Kelvin sign from "k"):
//   such characters are hidden from the caseless patterns.
// - A lone surrogate matches as one unmatched unit, as in ECMAScript.
//
// Offsets are UTF-16 code units of the original text; the subject
// preparation keeps every length.
class EcmaRegExp {
public:
    // `pattern` with ECMAScript's meaning. Only the constructs the message
    // patterns use are translated: "\s" inside and outside classes, "\S"
    // outside classes.
    EcmaRegExp(const QString& pattern, bool caseInsensitive);

    // A text prepared once for every pattern that runs over it.
    struct Subject {
        explicit Subject(const QString& text);

        // Lone surrogates replaced by U+FFFD (one unit each).
        QString exact;
        // `exact` with the non-ASCII characters whose case mapping is an
        // ASCII letter (U+0130, U+0131, U+017F, U+212A) replaced by U+FFFD
        // as well: for the case-insensitive patterns.
        QString caseless;
    };

    // One match: where it starts and ends (exclusive) and its captures.
    struct Match {
        qsizetype start = 0;
        qsizetype end = 0;
        QRegularExpressionMatch match;
    };

    // Every non-overlapping match from left to right.
    void forEachMatch(const Subject& subject, const std::function<void(const Match&)>& visit) const;

    bool isValid() const { return re_.isValid(); }
    QString errorString() const { return re_.errorString(); }
    // The pattern handed to Qt's engine.
    QString translated() const { return re_.pattern(); }
    bool caseInsensitive() const { return caseless_; }

    // `pattern` with "\s" (and "\S") spelled out.
    static QString translate(const QString& pattern);
    // ECMAScript's white space and line terminators, as class members.
    static QString whiteSpaceMembers();

private:
    QRegularExpression re_;
    bool caseless_;
};
