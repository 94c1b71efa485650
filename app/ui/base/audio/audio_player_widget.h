#pragma once

#include "ui/base/audio/audio_player_bloc.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

#include <optional>

class CircularProgress;
class DesktopButtonBase;
class QSlider;
class QStackedLayout;
class TXText;

// The player card of a call recording ("CALL") or a voicemail ("VOICE"), at
// most 420 wide: a header with the kind's icon, title, whose message or call
// it is, the duration (or "Playing…") and a close button; while the audio is
// fetched a spinner; then a progress slider with the position and the
// remaining time, and back 15 s, play or pause, forward 15 s. When the audio
// cannot be fetched the card says why instead of showing a recording of no
// length; when it cannot be played the player stays, stopped, with the
// reason in a line of its own under the controls.
class AudioPlayerWidget : public QWidget, public StateWithBloC<AudioPlayerBloC> {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 420;

    // `who`: the caller or the other party, as the list names them (none
    // when empty).
    AudioPlayerWidget(const QString& kind, const QString& id, double seconds, const QString& who = QString(),
                      QWidget* parent = nullptr);
    ~AudioPlayerWidget() override;

    // Opens the card centred in the bottom sheet of the navigator holding
    // `context`, with 20 of padding around it.
    static void showSheet(QWidget* context, const QString& kind, const QString& id, double seconds,
                          const QString& who = QString());

    // What the card shows (for tests).
    QString titleText() const;
    QString whoText() const;
    bool isPlaying() const;
    // Where the playback notice and the player's controls are, in the card.
    QRect noticeGeometry() const;
    QRect controlsGeometry() const;
    QString subtitleText() const;
    QString positionText() const;
    QString remainingText() const;
    QString errorText() const;
    bool isShowingPlayer() const;
    bool isShowingProgress() const;
    int sliderValue() const;

    // The card's controls, as a user presses them.
    void pressPlayPause();
    void pressBack();
    void pressForward();
    void moveSlider(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();
    void retranslate();
    // The error notices take the theme's error colour.
    void restyle();
    TXText* noticeText(QWidget* parent);

    QString kind_;
    bool loading_ = true;
    AudioMetaData meta_{0, QString::fromLatin1(AudioMetaData::kReady), 0, 0};
    std::optional<QString> error_;
    bool updatingSlider_ = false;

    TXText* title_ = nullptr;
    TXText* who_ = nullptr;
    TXText* subtitle_ = nullptr;
    QStackedLayout* body_ = nullptr;
    QWidget* loadingPane_ = nullptr;
    TXText* loadingText_ = nullptr;
    QWidget* errorPane_ = nullptr;
    TXText* errorLabel_ = nullptr;
    QWidget* playerPane_ = nullptr;
    QSlider* slider_ = nullptr;
    TXText* position_ = nullptr;
    TXText* remaining_ = nullptr;
    TXText* playbackError_ = nullptr;
    DesktopButtonBase* playPause_ = nullptr;

    Subscription loadingSub_;
    Subscription metaSub_;
    Subscription errorSub_;
};
