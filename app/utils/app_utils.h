#pragma once

#include <QMap>
#include <QString>

#include <optional>

// Phone-number, text, MIME and device helpers. No state of its own; the
// device identifier lives in the secure store.
class AppUtils {
public:
    // Secure-store key of this installation's device identifier.
    static const QString kDeviceIdKey;

    // The device description sent with sign-in and token refresh. No
    // device-information service answers on the desktop, so this is the
    // placeholder map whose values repeat their keys.
    static QMap<QString, QString> deviceAgent();
    // This installation's identifier: 32 lower-case hex digits, random,
    // created once and kept in the secure store. When the store cannot keep
    // it, the identifier holds for this process only.
    static QString deviceId();
    // A diagonal above 600 logical pixels on the primary screen.
    static bool isTable();

    static QString cleanPhoneNumber(const QString& text);
    static bool checkValidUSAPhoneNumber(const QString& text);
    // (AAA) BBB-CCCC for a US number of ten digits (or 1 and ten digits).
    static QString showPhoneNumberInFormat(const QString& text);
    // +1AAABBBCCCC for a US number.
    static QString completeUsPhoneNumber(const QString& text);
    // 7 to 15 digits, an optional leading "+", once separators are removed.
    static bool isPossiblePhoneNumber(const QString& text);

    static QString capitalizeEachWord(const QString& text);
    // The first 20 code points, never cutting a character in half.
    static QString runeSubstring(const QString& text);
    // The text when shorter than `max`, else its first `cut` units and "...".
    static QString trunkString(const QString& text, int max, int cut);

    // "" when the name matches no known type.
    static QString getMimeTypeByExtension(const QString& name);
    // With the dot; absent when none can be derived.
    static std::optional<QString> getExtByType(const QString& mimeType);
};
