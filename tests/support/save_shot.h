#pragma once

#include <QString>
#include <QWidget>

#include <cstdio>

// Saves what `widget` shows into the picture file `path` and says so on the
// console (the screenshot tools' one line per picture).
inline bool saveShot(QWidget* widget, const QString& path)
{
    const bool ok = widget->grab().save(path);
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "saved" : "could not save", qPrintable(path));
    return ok;
}
