#include "utils/media_path_memory.h"

#include <iterator>

QHash<QString, QString>& MediaPathMemory::entries()
{
    static QHash<QString, QString> map;
    return map;
}

void MediaPathMemory::remember(const QString& id, const QString& path)
{
    entries().insert(id, path);
}

std::optional<QString> MediaPathMemory::find(const QString& id)
{
    const auto it = entries().constFind(id);
    if (it == entries().constEnd()) return std::nullopt;
    return *it;
}

void MediaPathMemory::forgetPath(const QString& path)
{
    QHash<QString, QString>& all = entries();
    for (auto it = all.begin(); it != all.end();) it = it.value() == path ? all.erase(it) : std::next(it);
}

void MediaPathMemory::clear()
{
    entries().clear();
}

int MediaPathMemory::size()
{
    return static_cast<int>(entries().size());
}
