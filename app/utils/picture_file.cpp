#include "utils/picture_file.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>

bool PictureFile::isPicture(const QString& path)
{
    static const QByteArray jpeg = QByteArrayLiteral("\xff\xd8\xff");
    static const QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return false;
        const QByteArray start = file.read(8);
        if (!start.startsWith(jpeg) && !start.startsWith(png)) return false;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return false;
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty();
}
