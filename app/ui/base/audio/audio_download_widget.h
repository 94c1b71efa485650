#pragma once

#include "ui/base/audio/audio_download_bloc.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

#include <functional>

class TXText;

// The save view of a call recording ("CALL") or a voicemail ("VOICE"): as
// soon as it opens it asks where to save (the platform's save dialog,
// proposing "Quorvix_audio_<local time>.mp3"), saves the audio there, tells
// the outcome in a toast and closes. While the audio is saved it shows a
// spinner; a cancelled dialog closes it without a toast.
class AudioDownloadWidget : public QWidget, public StateWithBloC<AudioDownloadBloC> {
    Q_OBJECT
public:
    static constexpr int kHeight = 180;

    // Shows a save dialog: (parent, title, proposed path, filter) → the
    // chosen path, empty when cancelled.
    using SaveDialog = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;

    AudioDownloadWidget(const QString& kind, const QString& id, QWidget* parent = nullptr);
    ~AudioDownloadWidget() override;

    // Opens the view centred in the bottom sheet of the navigator holding
    // `context`, with 20 of padding around it.
    static void showSheet(QWidget* context, const QString& kind, const QString& id);

    // "Quorvix_audio_2024-05-01T13-45-12.mp3" for that local time.
    static QString proposedName(const QDateTime& now);
    // Replaces the platform dialog (null: the platform's again).
    static void setSaveDialog(SaveDialog dialog);

    bool isSaving() const { return saving_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void start();
    void finish();

    QString kind_;
    QString id_;
    bool started_ = false;
    bool saving_ = false;
    QWidget* progress_ = nullptr;
    TXText* label_ = nullptr;
    Subscription loadingSub_;
};
