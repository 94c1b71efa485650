#pragma once

#include <QStringList>

#include <memory>

class BaseDAO;
class Preferences;

// What this computer keeps of the signed-in account besides its stored user,
// credentials and cached lists: the user's own mobile number with its
// verified mark, the default business number (the caller ID of cellular
// calls), the contact-use counts, the recordings and voicemails downloaded
// for playing (rows and files), the user's own extension, and every file of
// the downloads folder (fax and billing documents, message media, the audio
// cache, the copies of pictures prepared for sending).
//
// A domain change forgets what belongs to the domain left, which is all of it
// but the mobile number (the person's own); a sign-out forgets everything, so
// the next account starts with none of it. The device's own choices (theme,
// language, audio devices, calling mode and notification settings) are not
// touched.
class AccountRecords {
public:
    // The rows that belong to the domain, and the person's own.
    static const QStringList& domainTables();
    static const QStringList& personTables();

    // `preferences` null: the platform's, looked up at each use.
    explicit AccountRecords(std::shared_ptr<BaseDAO> database, std::shared_ptr<Preferences> preferences = {});

    // Each step runs even when an earlier one failed; the first failure is
    // thrown at the end.
    void forgetDomain();
    void forgetAccount();

    // The mark of a sign-out whose clean-up did not finish: the next start
    // finishes it. Reading answers false when the mark cannot be read;
    // writing throws when it cannot be written.
    bool signOutUnfinished() const;
    void setSignOutUnfinished(bool unfinished);
    static const QString& kSignOutUnfinishedKey();

private:
    void forget(const QStringList& tables, const QString& keptDownloads = {});
    Preferences* prefs() const;

    std::shared_ptr<BaseDAO> database_;
    std::shared_ptr<Preferences> preferences_;
};
