#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <set>

// The prepared picture copies (see ImageUtil) that one controller made and
// still owns. A copy goes when the user drops it, when the message that
// carries it leaves the conversation shown (its owner drops it then: a sent
// message shows its picture from the copy until the service's own copy takes
// its place), and when the controller closes. A copy that is still being
// sent goes only once that sending ends: the upload reads it meanwhile.
// Paths that are not prepared copies are never touched.
class PreparedCopies {
public:
    // Owns `path` from now on, when it is a prepared copy.
    void own(const QString& path);
    bool owns(const QString& path) const { return owned_.count(path) > 0; }
    // Hands `path` on without removing it (a draft kept for later holds it);
    // whoever takes it up owns it again.
    void release(const QString& path);
    // `path` is no longer needed (dropped before sending, or its message
    // left the conversation shown): removed now, or once its sending ends.
    void drop(const QString& path);
    // `paths` are being sent; their removal waits for finished().
    void sending(const QStringList& paths);
    // The sending of `paths` ended, sent or not: their message still shows
    // them (and may be sent again) while the controller is open; after
    // close() they go now, and a dropped one goes now.
    void finished(const QStringList& paths);
    // The controller closes: every copy not being sent goes now, the rest
    // when their sending ends.
    void close();

    // The copies still owned.
    QStringList paths() const;

private:
    void removeIfIdle(const QString& path);

    std::set<QString> owned_;
    std::map<QString, int> sending_;  // copies in a send still on its way
    std::set<QString> dropped_;       // not needed, waiting for their sending
    bool closed_ = false;
};
