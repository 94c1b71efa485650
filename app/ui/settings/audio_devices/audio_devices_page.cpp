/*
 * Joins the device service and the audio test to a column of cards and test rows. A choice or a
 * press goes to a service, and the widgets change when the service's values report back, so a
 * choice is not kept here. Each card is redrawn whole from its side's current values. The
 * constructor builds the widgets, fills in the texts, subscribes and only then loads, because the
 * listeners use widgets that must already exist.
 */
#include "ui/settings/audio_devices/audio_devices_page.h"

#include "di/injector.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "sip/desktop/desktop_audio_devices.h"
#include "sip/desktop/desktop_audio_test.h"
#include "sip/sip_call_manager.h"
#include "ui/base/desktop/desktop_refresh_button.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/settings/audio_devices/audio_option_card.h"
#include "ui/settings/audio_devices/audio_test_row.h"
#include "ui/settings/audio_devices/audio_test_toggle.h"
#include "ui/base/desktop/desktop_glyph_view.h"
#include "ui/settings/settings_glyphs.h"
#include "ui/settings/settings_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QVBoxLayout>

namespace {

// Read anew at each call, so the text functions handed to the test rows give the strings in force
// when they are called.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The call manager of the registry current now; none without a registry.
std::shared_ptr<SipCallManager> currentCallManager()
{
    // A lookup that throws counts as no call manager, which toggleAudioTest takes as no call under
    // way.
    try {
        return Injector::currentOptional<SipCallManager>();
    } catch (...) {
        return nullptr;
    }
}

// Hands the heading's text widget back through `text`, still empty, so that retext() can fill it
// now and again after a language change.
QWidget* sectionHeading(const DesktopGlyph& glyph, TXText** text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 10, 0, 2);
    line->setSpacing(8);
    line->addWidget(new DesktopGlyphView(glyph, 18, &QuorvixColors::primary, box), 0, Qt::AlignVCenter);
    TXText::Style style;
    style.size = 15;
    style.weight = 700;
    style.maxLines = 1;
    *text = new TXText(QString(), style, box);
    line->addWidget(*text, 1);
    return box;
}

}  // namespace

AudioDevicesPage::AudioDevicesPage(QWidget* parent)
    : AudioDevicesPage(DesktopAudioDevices::instance(), DesktopAudioTest::instance(), parent)
{
}

AudioDevicesPage::AudioDevicesPage(DesktopAudioDevices& devices, DesktopAudioTest& test, QWidget* parent)
    : QWidget(parent), devices_(devices), test_(test)
{
    setObjectName(QStringLiteral("AudioDevicesPage"));
    // The promise is finished only after refresh() has returned, so the button receives a future
    // that is already done.
    refresh_ = new DesktopRefreshButton([this] {
        QPromise<void> promise;
        QFuture<void> future = promise.future();
        promise.start();
        devices_.refresh();
        promise.finish();
        return future;
    });
    const SettingsSheet::Frame frame = SettingsSheet::frame(this, refresh_);
    title_ = frame.title;
    QWidget* body = frame.body;
    QVBoxLayout* column = frame.column;

    TXText::Style hintStyle;
    hintStyle.size = 13;
    hintStyle.themeColor = &QuorvixColors::textSecondary;
    hint_ = new TXText(QString(), hintStyle, body);
    column->addWidget(hint_);

    // The test's answers may come after the page has gone, so the callbacks hold a pointer that
    // turns null with it.
    QPointer<AudioDevicesPage> self(this);
    auto pressed = [self](AudioTestMode mode) {
        if (!self) return;
        // Taken before the toggle, which may change the mode. While the listen test runs, a press
        // on listen gives false, so stopping it shows no "not started" notice; a press on
        // microphone gives true.
        const bool starting = self->test_.mode().value() != mode;
        // Shared by both callbacks: a start refused during a call runs the busy one and then the
        // done one, and the flag keeps a second notice from following the first.
        auto busy = std::make_shared<bool>(false);
        toggleAudioTest(
            self->test_, mode, currentCallManager(),
            [self, busy] {
                *busy = true;
                if (self) showSnackBar(strings().audioTestBusyInCall(), self);
            },
            [self, mode, starting, busy] {
                // The device could not be opened: the row stays idle, and says why.
                if (self && starting && !*busy && self->test_.mode().value() != mode)
                    showSnackBar(strings().audioTestNotStarted(), self);
            });
    };

    column->addWidget(sectionHeading(SettingsGlyphs::microphone(), &inputHeading_, body));
    // No id means the system default. The card's mark moves through the selectedInput() listener,
    // not here.
    inputCard_ = new AudioOptionCard([this](const std::optional<QString>& id) { devices_.selectInput(id); }, body);
    column->addWidget(inputCard_);
    micTest_ = new AudioTestRow(AudioTestMode::microphone, SettingsGlyphs::equaliser(),
                                {[] { return strings().audioTestMic(); }, [] { return strings().audioTestMicHint(); }},
                                [pressed] { pressed(AudioTestMode::microphone); }, body);
    column->addWidget(micTest_);

    column->addWidget(sectionHeading(SettingsGlyphs::headphones(), &outputHeading_, body));
    outputCard_ = new AudioOptionCard([this](const std::optional<QString>& id) { devices_.selectOutput(id); }, body);
    column->addWidget(outputCard_);
    listenTest_ = new AudioTestRow(
        AudioTestMode::listen, SettingsGlyphs::ear(),
        {[] { return strings().audioTestListen(); }, [] { return strings().audioTestListenHint(); }},
        [pressed] { pressed(AudioTestMode::listen); }, body);
    column->addWidget(listenTest_);
    column->addStretch(1);
    // Writes to the headings and both test rows, so it has to come after they are built.
    retext();

    // The list, the default's name and the selection all feed one card, so a change in any of them
    // redraws it from all three.
    inputsSub_ = devices_.inputs().listen([this](const QList<AudioDevice>&) { showInputs(); });
    inputDefaultSub_ = devices_.defaultInputName().listen([this](const std::optional<QString>&) { showInputs(); });
    inputSelectedSub_ = devices_.selectedInput().listen([this](const std::optional<QString>&) { showInputs(); });
    outputsSub_ = devices_.outputs().listen([this](const QList<AudioDevice>&) { showOutputs(); });
    outputDefaultSub_ = devices_.defaultOutputName().listen([this](const std::optional<QString>&) { showOutputs(); });
    outputSelectedSub_ = devices_.selectedOutput().listen([this](const std::optional<QString>&) { showOutputs(); });
    modeSub_ = test_.mode().listen([this](const AudioTestMode&) { showTest(); });
    // Only a running row takes the level; an idle one keeps the zero that setRunning(false) gave
    // it.
    levelSub_ = test_.level().listen([this](const double& level) {
        if (micTest_->running()) micTest_->setLevel(level);
        if (listenTest_->running()) listenTest_->setLevel(level);
    });

    devices_.load();
}

// The body runs while the subscriptions and the child rows still exist, so a mode change reported
// from within stop() still finds its widgets.
AudioDevicesPage::~AudioDevicesPage()
{
    // No test outlives the page.
    test_.stop();
}

void AudioDevicesPage::showInputs()
{
    // The saved label goes along because a device missing from the list has no entry there to take
    // a name from.
    inputCard_->showOptions(devices_.inputs().value(), devices_.selectedInput().value(), devices_.savedInputLabel(),
                     devices_.defaultInputName().value());
}

void AudioDevicesPage::showOutputs()
{
    outputCard_->showOptions(devices_.outputs().value(), devices_.selectedOutput().value(), devices_.savedOutputLabel(),
                      devices_.defaultOutputName().value());
}

void AudioDevicesPage::showTest()
{
    // At most one row runs: in listen mode the microphone row is set idle and the listen row
    // running, and a mode that is neither sets both idle.
    const AudioTestMode mode = test_.mode().value();
    micTest_->setRunning(mode == AudioTestMode::microphone);
    listenTest_->setRunning(mode == AudioTestMode::listen);
}

void AudioDevicesPage::retext()
{
    title_->setText(strings().audioDevices());
    refresh_->setToolTip(strings().audioDevicesRefresh());
    hint_->setText(strings().audioDevicesHint());
    inputHeading_->setText(strings().audioInput());
    outputHeading_->setText(strings().audioOutput());
    micTest_->retext();
    listenTest_->retext();
}

void AudioDevicesPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The cards build their labels into the rows they draw, so a new language needs a full redraw,
    // while the test rows reread their texts in retext().
    if (event->type() == QEvent::LanguageChange) {
        retext();
        showInputs();
        showOutputs();
    }
}

void AudioDevicesPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
