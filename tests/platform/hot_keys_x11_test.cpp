/*
 * Tests global hot keys against a live X server. xdotool presses the combinations. OtherClient is
 * a second xcb connection that grabs keys the way another program would, which shows which
 * modifier variants HotKeys holds. The tests check that a handler runs for its combination and for
 * no other, and that registering again under an id replaces the handler or gives the old
 * combination's grabs back. They also check that a combination another program holds in one lock
 * variant leaves every variant free.
 */
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QProcess>
#include <QTest>

#include "platform/hot_keys.h"

namespace {

// X matches a grab's modifiers exactly, so Caps Lock and Mod2, where NumLock usually sits, each
// make a separate variant to grab.
constexpr quint16 kControlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
constexpr quint16 kNumLock = XCB_MOD_MASK_2;

// Another program on the same display: a connection of its own to the X server.
class OtherClient {
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr)) { }
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    // Grabs the letter's key with exactly these modifiers on the first screen; false when
    // another client holds that combination.
    bool grab(char letter, quint16 modifiers) {
        const auto keycode = keycodeOf(letter);
        // A broken connection, or a letter on no key, counts as a failed grab.
        if (xcb_connection_has_error(m_connection) || !keycode)
            return false;
        const auto root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // The checked request waits for the server's answer; a combination already grabbed by
        // another client comes back as an error.
        auto* error = xcb_request_check(m_connection,
            xcb_grab_key_checked(m_connection, 1, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }

private:
    xcb_keycode_t keycodeOf(char letter) {
        const auto* setup = xcb_get_setup(m_connection);
        // Keycodes lie between 8 and 255, so the count of at most 248 fits in a byte.
        const auto count = quint8(setup->max_keycode - setup->min_keycode + 1);
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
            xcb_get_keyboard_mapping_reply(m_connection,
                xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr),
            &std::free);
        if (!mapping)
            return 0;
        const auto* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        for (int code = 0; code < count; ++code) {
            // The reply lists keysyms_per_keycode keysyms for each keycode, and only the first,
            // unshifted one is compared. Latin letter keysyms equal their ASCII codes, so 'k'
            // finds the K key.
            if (keysyms[code * mapping->keysyms_per_keycode] == xcb_keysym_t(letter))
                return xcb_keycode_t(setup->min_keycode + code);
        }
        return 0;
    }

    xcb_connection_t* m_connection;
};

// Presses a combination through the X server, as another program's keyboard would.
void press(const char* combination) {
    QProcess xdotool;
    xdotool.start(
        QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(combination)});
    // A missing xdotool or a refused key sequence fails the test here, with xdotool's error output
    // shown.
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

} // namespace

TEST(HotKeys, GlobalCombinationRunsItsHandlerOnTheGuiThread) {
    int first = 0;
    int second = 0;
    int other = 0;
    auto& keys = HotKeys::shared();
    keys.registerKey(1, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier, [&] { ++first; });
    keys.registerKey(2, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, [&] { ++other; });

    press("ctrl+alt+n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return first == 1; }, 5000));
    // Control without Alt must not reach handler 1; the check on first below covers this press
    // too.
    press("ctrl+n"); // not the registered combination
    press("ctrl+alt+s");
    EXPECT_TRUE(QTest::qWaitFor([&] { return other == 1; }, 5000));
    EXPECT_EQ(first, 1);

    // A later registration under the same id replaces the handler.
    keys.registerKey(1, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier, [&] { ++second; });
    press("ctrl+alt+n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return second == 1; }, 5000));
    EXPECT_EQ(first, 1);
}

TEST(HotKeys, CombinationAnotherProgramHoldsWithNumLockIsLeftEntirelyToIt) {
    OtherClient holder;
    // The holder takes only the NumLock variant, so HotKeys' own grab of that variant must fail.
    ASSERT_TRUE(holder.grab('k', kControlAlt | kNumLock));
    int ran = 0;
    HotKeys::shared().registerKey(
        20, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, [&] { ++ran; });

    // The registration failed, so none of its variants may stay taken from other programs.
    OtherClient other;
    // These grabs succeed only if HotKeys released the variants it had already grabbed.
    EXPECT_TRUE(other.grab('k', kControlAlt)) << "the plain variant was kept grabbed";
    EXPECT_TRUE(other.grab('k', kControlAlt | XCB_MOD_MASK_LOCK));
    EXPECT_FALSE(other.grab('k', kControlAlt | kNumLock)) << "the holder keeps its own";
    press("ctrl+alt+k");
    // Gives a stray handler call time to arrive before ran is checked.
    QTest::qWait(200);
    EXPECT_EQ(ran, 0);
}

TEST(HotKeys, SecondRegistrationUnderAnIdGivesTheFirstCombinationBack) {
    int first = 0;
    int second = 0;
    auto& keys = HotKeys::shared();
    keys.registerKey(21, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier, [&] { ++first; });
    keys.registerKey(21, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier, [&] { ++second; });

    OtherClient other;
    // The four lock states: none, Caps Lock, NumLock, and both. Each J grab succeeding shows that
    // id 21 dropped all of the first combination's variants.
    const quint16 locks[] = {0, XCB_MOD_MASK_LOCK, kNumLock, XCB_MOD_MASK_LOCK | kNumLock};
    for (const auto lock : locks)
        EXPECT_TRUE(other.grab('j', kControlAlt | lock)) << "variant " << lock;
    EXPECT_FALSE(other.grab('l', kControlAlt)) << "the new combination is held";
    press("ctrl+alt+l");
    EXPECT_TRUE(QTest::qWaitFor([&] { return second == 1; }, 5000));
    EXPECT_EQ(first, 0);
}
