#include "utils/prepared_copies.h"

#include "utils/image_util.h"

void PreparedCopies::release(const QString& path)
{
    owned_.erase(path);
}

void PreparedCopies::own(const QString& path)
{
    if (!ImageUtil::isPrepared(path)) return;
    if (closed_) {
        ImageUtil::removePrepared(path);
        return;
    }
    owned_.insert(path);
}

void PreparedCopies::drop(const QString& path)
{
    if (!owns(path)) return;
    dropped_.insert(path);
    removeIfIdle(path);
}

void PreparedCopies::sending(const QStringList& paths)
{
    for (const QString& path : paths)
        if (owns(path)) ++sending_[path];
}

void PreparedCopies::finished(const QStringList& paths)
{
    for (const QString& path : paths) {
        const auto it = sending_.find(path);
        if (it == sending_.end()) continue;
        if (--it->second <= 0) sending_.erase(it);
        if (closed_ || dropped_.count(path)) removeIfIdle(path);
    }
}

void PreparedCopies::close()
{
    closed_ = true;
    const std::set<QString> all = owned_;
    for (const QString& path : all) removeIfIdle(path);
}

QStringList PreparedCopies::paths() const
{
    QStringList out;
    for (const QString& path : owned_) out << path;
    return out;
}

void PreparedCopies::removeIfIdle(const QString& path)
{
    if (sending_.count(path)) return;
    ImageUtil::removePrepared(path);
    owned_.erase(path);
    dropped_.erase(path);
}
