#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The attachment picker: the desktop's open-file dialog for one file of the
// accepted kinds.
class QFilePicker {
public:
    // Shows the dialog; takes the parent and the name filter, answers the
    // chosen path or an empty text when cancelled.
    using Dialog = std::function<QString(QWidget* parent, const QString& filter)>;

    // The chosen file's path, or nothing when the dialog is cancelled or the
    // choice is not a file of an accepted kind.
    static std::optional<QString> pickFile(QWidget* parent = nullptr);

    // Shows the dialog with `filter` (or the stand-in set by setDialog()),
    // starting in DialogFolder's folder, which then remembers the choice;
    // the chosen path as it came, or an empty text when cancelled.
    static QString choose(QWidget* parent, const QString& filter);

    // "jpg", "doc", "pdf", "jpeg", "png", "docx", "xls", "xlsx", "mp3".
    static const QStringList& allowedExtensions();
    // The dialog's name filter built from allowedExtensions().
    static QString nameFilter();
    // Whether `path` names an existing file of an accepted kind.
    static bool isAccepted(const QString& path);

    // Replaces the desktop dialog (an empty function restores it).
    static void setDialog(Dialog dialog);
};
