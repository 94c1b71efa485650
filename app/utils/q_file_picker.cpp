#include "utils/q_file_picker.h"

#include "utils/dialog_folder.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

QFilePicker::Dialog& dialog()
{
    static QFilePicker::Dialog current;
    return current;
}

} // namespace

const QStringList& QFilePicker::allowedExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("jpg"), QStringLiteral("doc"),  QStringLiteral("pdf"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("docx"), QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("mp3"),
    };
    return extensions;
}

QString QFilePicker::nameFilter()
{
    QStringList patterns;
    for (const QString& extension : allowedExtensions()) patterns << QStringLiteral("*.") + extension;
    return patterns.join(QLatin1Char(' '));
}

bool QFilePicker::isAccepted(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && allowedExtensions().contains(info.suffix().toLower());
}

void QFilePicker::setDialog(Dialog newDialog)
{
    dialog() = std::move(newDialog);
}

QString QFilePicker::choose(QWidget* parent, const QString& filter)
{
    const QString path =
        dialog() ? dialog()(parent, filter) : QFileDialog::getOpenFileName(parent, QString(), DialogFolder::forOpening(), filter);
    DialogFolder::remember(path);
    return path;
}

std::optional<QString> QFilePicker::pickFile(QWidget* parent)
{
    const QString path = choose(parent, nameFilter());
    // A name typed into the dialog can get past its filter.
    if (path.isEmpty() || !isAccepted(path)) return std::nullopt;
    return path;
}
