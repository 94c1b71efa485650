#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class TXButton;
class TXText;

// The desktop's share sheet for a file, titled with the name the file has
// on disk (the name "Show in folder" shows there): "Save a copy as…" (a save
// dialog offering the suggested name, then a copy the user owns) and "Show
// in folder" (the file manager on the file's folder). A file of a type the
// client does not open says so above the choices, and so does the note the
// sheet is opened with (why the file was not opened, where it is). The copy
// is written without ever replacing a file, and a toast tells how it went.
// When nothing shows the folder the sheet stays open, says so, and shows the
// folder's path to be selected or copied.
class MediaShareSheet : public QWidget {
    Q_OBJECT
public:
    // Asks where to save; an empty path when cancelled.
    using SaveDialog = std::function<QString(QWidget* parent, const QString& suggestedPath)>;
    // Shows a folder in the file manager.
    using FolderOpener = std::function<bool(const QString& folder)>;

    MediaShareSheet(const QString& path, const QString& suggestedName, QWidget* parent = nullptr,
                    const QString& note = QString());

    // Opens the sheet over the window of `context`; false without a window
    // navigator.
    static bool show(QWidget* context, const QString& path, const QString& suggestedName,
                     const QString& note = QString());

    // Test seams; empty functions restore the desktop's.
    static void setSaveDialog(SaveDialog dialog);
    static void setFolderOpener(FolderOpener opener);

    // The copy at `target` (never replacing a file there): the path written,
    // or an empty text when it failed.
    static QString saveCopy(const QString& path, const QString& target);

    void pressSaveCopy();
    void pressShowInFolder();
    void pressCancel();
    void pressCopyFolder();
    QString path() const { return path_; }
    // The sheet's title: the file's name in its folder.
    QString title() const;
    // The text above the choices; empty when none is shown.
    QString note() const;
    // The folder's path as shown after it could not be shown in the file
    // manager; empty before.
    QString shownFolder() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString path_;
    QString suggestedName_;
    QString givenNote_;
    bool folderNotShown_ = false;
    TXText* title_ = nullptr;
    TXText* note_ = nullptr;
    // The folder's path and its copy button, shown once the folder could
    // not be shown.
    QWidget* folderRow_ = nullptr;
    QLineEdit* folderPath_ = nullptr;
    TXButton* copyFolder_ = nullptr;
    TXButton* save_ = nullptr;
    TXButton* folder_ = nullptr;
    TXButton* cancel_ = nullptr;
};

// The question asked before an attachment is downloaded: "Download" with
// "Download this file and open it?", and the buttons Cancel (false) and
// Download (true). Closing it otherwise answers nothing.
class MediaDownloadConfirmation : public QWidget {
    Q_OBJECT
public:
    explicit MediaDownloadConfirmation(QWidget* parent = nullptr);

    // Shows the dialog over the window of `context`; `onAnswer` gets true
    // only for Download. False when there is no window navigator.
    static bool ask(QWidget* context, std::function<void(bool)> onAnswer);

    void pressDownload();
    void pressCancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    TXText* title_ = nullptr;
    TXText* text_ = nullptr;
    TXButton* download_ = nullptr;
    TXButton* cancel_ = nullptr;
};
