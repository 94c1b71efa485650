#include "utils/media_path_memory.h"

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

void MediaPathMemory::clear()
{
    entries().clear();
}

int MediaPathMemory::size()
{
    return static_cast<int>(entries().size());
}
