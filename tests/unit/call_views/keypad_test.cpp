/*
 * Drives the on-screen keypad with synthetic mouse events and checks which of its two callbacks
 * hears about each press. Taps and long presses land in separate lists, so every test can also
 * assert that the other list stayed empty.
 */
#include "support/wait.h"
#include "ui/call/android_keypad/key_pad_android_widget.h"
#include "ui/call/android_keypad/keypad_key_android.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class KeypadTest : public ::testing::Test {
protected:
    QStringList taps;
    QStringList longPresses;
    // The lists are declared before the pad because its callbacks append to them: they are built
    // first and destroyed last.
    KeyPadAndroidWidget pad{[this](const QString& k) { taps << k; }, [this](const QString& k) { longPresses << k; }};

    // Presses `key` until its long press has fired (the delay shortened).
    void longPress(const QString& key)
    {
        KeypadKeyAndroid* k = pad.key(key);
        // With no delay the long press is due as soon as events are processed, and the 30 ms wait
        // lets it fire before the release. Releasing at once would make this an ordinary tap.
        k->setLongPressDelay(0);
        QTest::mousePress(k, Qt::LeftButton, {}, k->rect().center());
        spinFor(30);
        QTest::mouseRelease(k, Qt::LeftButton, {}, k->rect().center());
    }
};

TEST_F(KeypadTest, TwelveKeysWithThePhoneDialCaptions)
{
    QStringList keys;
    QStringList captions;
    for (const KeypadKeyAndroid* k : pad.keys()) {
        keys << k->key();
        captions << k->caption();
    }
    EXPECT_EQ(keys, QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"}));
    EXPECT_EQ(captions,
              QStringList({"", "ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ", "", "+", ""}));
    // Without a focus policy a click on a key leaves the keyboard focus where it was.
    for (const KeypadKeyAndroid* k : pad.keys()) EXPECT_EQ(k->focusPolicy(), Qt::NoFocus);
}

TEST_F(KeypadTest, ATapReportsTheKey)
{
    for (const char* key : {"0", "5", "#", "*"}) QTest::mouseClick(pad.key(QLatin1String(key)), Qt::LeftButton);
    EXPECT_EQ(taps, QStringList({"0", "5", "#", "*"}));
    EXPECT_TRUE(longPresses.isEmpty());
}

TEST_F(KeypadTest, ALongPressOnZeroReportsOnlyToTheLongPressCallback)
{
    longPress(QStringLiteral("0"));
    EXPECT_EQ(longPresses, QStringList({"0"}));
    // The release that ends a long press must not count as a tap as well, or zero would be
    // reported twice.
    EXPECT_TRUE(taps.isEmpty());
}

// Even a key without a long-press report swallows the release: holding "5" gives neither a long
// press nor a late tap.
TEST_F(KeypadTest, ALongPressOnAnotherKeyReportsNothing)
{
    longPress(QStringLiteral("5"));
    EXPECT_TRUE(longPresses.isEmpty());
    EXPECT_TRUE(taps.isEmpty());
}

TEST_F(KeypadTest, APressThatSlidesOffTheKeyClearsItsLookWithoutATap)
{
    KeypadKeyAndroid* k = pad.key(QStringLiteral("7"));
    pad.resize(pad.sizeHint());
    pad.show();
    QTest::mousePress(k, Qt::LeftButton, {}, k->rect().center());
    EXPECT_TRUE(k->pressedLook());
    // The point lies 40 pixels right of and below the key's corner, so it is clearly outside.
    const QPoint outside = k->rect().bottomRight() + QPoint(40, 40);
    // A move changes no button, hence NoButton as the cause, while the left button is listed as
    // still held.
    QMouseEvent move(QEvent::MouseMove, outside, k->mapToGlobal(outside), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(k, &move);
    EXPECT_FALSE(k->pressedLook());
    // The release is still delivered to the same key, so the key itself has to notice that the
    // press was abandoned.
    QTest::mouseRelease(k, Qt::LeftButton, {}, outside);
    EXPECT_TRUE(taps.isEmpty());
}

} // namespace
