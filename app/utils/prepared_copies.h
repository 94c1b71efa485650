#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <set>

// The prepared picture copies (see ImageUtil) that one controller made and
// still owns. A copy goes when the user drops it, once the message that
// carries it was sent, and when the controller closes. A copy that is still
// being sent when its controller closes goes as soon as that sending ends:
// the upload reads it meanwhile. Paths that are not prepared copies are
// never touched.
class PreparedCopies {
public:
    // Owns `path` from now on, when it is a prepared copy.
    void own(const QString& path);
    bool owns(const QString& path) const { return owned_.count(path) > 0; }
    // Hands `path` on without removing it (a draft kept for later holds it);
    // whoever takes it up owns it again.
    void release(const QString& path);
    // The user dropped `path` before sending: removed now, unless it is
    // being sent.
    void drop(const QString& path);
    // `paths` are being sent; their removal waits for finished().
    void sending(const QStringList& paths);
    // The sending of `paths` ended. Sent copies go; a failed send keeps its
    // copies for another try while the controller is open.
    void finished(const QStringList& paths, bool sent);
    // The controller closes: every copy not being sent goes now, the rest
    // when their sending ends.
    void close();

    // The copies still owned.
    QStringList paths() const;

private:
    void removeIfIdle(const QString& path);

    std::set<QString> owned_;
    std::map<QString, int> sending_;  // copies in a send still on its way
    bool closed_ = false;
};
