#pragma once

#include <QImage>
#include <QSet>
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

// How many different colours a picture holds (every third pixel of every
// third line): a view that draws its texts, rows and controls holds many; a
// blank or one-colour view a few.
inline int shotColourCount(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) seen.insert(image.pixel(x, y));
    return int(seen.size());
}
