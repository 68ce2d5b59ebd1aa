/*
 * Grabs key combinations on every root window of the X connection Qt uses and turns their presses
 * into queued activated signals. grab turns a Qt letter or digit into a keysym and finds a keycode
 * that produces it in the server's keyboard mapping. It then grabs the combination under all four
 * lock variants, unless an entry in m_grabs already holds the same keycode and mask. Several ids
 * can therefore share one server grab, and release gives it back only when no other entry keeps
 * it. The native event filter is installed on the first successful grab and matches presses
 * against m_grabs.
 */
#include "platform/x11_hot_keys.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include <QGuiApplication>

namespace {

// Only these bits are compared when a press arrives; lock and other bits are masked off, so a
// press with Caps Lock on still matches the mask stored without it.
constexpr quint16 kRelevantModifiers
    = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// Caps Lock and Num Lock must not stop a shortcut, so each is grabbed with them too.
constexpr quint16 kLockVariants[]
    = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The keysym of a letter or digit key (lower case, as the unshifted key produces it).
xcb_keysym_t keysymFor(Qt::Key key) {
    // Qt's letter and digit keys are consecutive codes, so Qt::Key_C, two past Qt::Key_A, gives
    // 'c'. Any other key gives 0, which grab refuses.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return xcb_keysym_t('0' + (key - Qt::Key_0));
    return 0;
}

xcb_keycode_t keycodeFor(xcb_connection_t* c, xcb_keysym_t keysym) {
    const auto* setup = xcb_get_setup(c);
    // The setup's keycode range is inclusive: for example, 8 to 255 gives 248 keycodes.
    const auto count = quint8(setup->max_keycode - setup->min_keycode + 1);
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr),
        &std::free);
    if (!mapping)
        return 0;
    const auto* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    // The reply is a table with perKeycode keysyms in each row, and row 0 belongs to min_keycode.
    // Rows are scanned in order and the first keycode with a matching keysym in any column wins.
    const int perKeycode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        for (int column = 0; column < perKeycode; ++column) {
            if (keysyms[code * perKeycode + column] == keysym)
                return xcb_keycode_t(setup->min_keycode + code);
        }
    }
    // 0 means no key produces the keysym; grab returns false on it.
    return 0;
}

quint16 x11Modifiers(Qt::KeyboardModifiers modifiers) {
    // Alt is taken as Mod1 and Meta as Mod4, the same bits kRelevantModifiers keeps. For example,
    // Ctrl+Shift gives SHIFT|CONTROL.
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// Grabs every lock variant of the combination on every screen, or none: when another client
// holds one of them, the variants already had are given back, so that client keeps its
// shortcut whatever the lock keys.
bool grabVariants(xcb_connection_t* c, xcb_keycode_t keycode, quint16 mask) {
    struct Attempt {
        xcb_window_t root;
        quint16 modifiers;
        xcb_void_cookie_t cookie;
    };
    QList<Attempt> attempts;
    // Every request is sent with a checked cookie before any is checked, so the answers come back
    // together rather than one round trip each. Two screens give eight attempts.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        for (const auto lock : kLockVariants) {
            const auto modifiers = quint16(mask | lock);
            attempts.append({it.data->root, modifiers,
                xcb_grab_key_checked(c, 1, it.data->root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                    XCB_GRAB_MODE_ASYNC)});
        }
    }
    QList<Attempt> held;
    for (const auto& attempt : attempts) {
        if (auto* error = xcb_request_check(c, attempt.cookie))
            std::free(error);
        else
            held.append(attempt);
    }
    // Success only when every attempt was accepted. A single refusal, such as another client's
    // grab of one lock variant, undoes the others.
    if (held.size() == attempts.size())
        return true;
    for (const auto& attempt : held)
        xcb_ungrab_key(c, keycode, attempt.root, attempt.modifiers);
    // The ungrabs are not checked, so the flush sends them now instead of with some later request.
    xcb_flush(c);
    return false;
}

void ungrabVariants(xcb_connection_t* c, xcb_keycode_t keycode, quint16 mask) {
    // All variants are ungrabbed on every screen, whichever ones were actually held.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        for (const auto lock : kLockVariants)
            xcb_ungrab_key(c, keycode, it.data->root, quint16(mask | lock));
    }
    xcb_flush(c);
}

} // namespace

X11HotKeys::X11HotKeys(QObject* parent)
    : QObject(parent) {
}

X11HotKeys::~X11HotKeys() {
    if (m_filterInstalled && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool X11HotKeys::grab(quint32 id, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    auto* c = connection();
    const auto keysym = keysymFor(key);
    if (!c || !keysym)
        return false;
    const auto keycode = keycodeFor(c, keysym);
    if (!keycode)
        return false;
    const auto mask = x11Modifiers(modifiers);
    // A combination already held for another id needs no new server grab: the new id just shares
    // it.
    if (!holds(keycode, mask) && !grabVariants(c, keycode, mask))
        return false;

    // Installed only once, and the destructor removes it only when this flag says it was
    // installed.
    if (!m_filterInstalled) {
        qGuiApp->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    // Appended whether the server grab is new or shared, so holds finds this entry when another id
    // on the same combination is released.
    m_grabs.append({id, keycode, mask});
    return true;
}

void X11HotKeys::release(quint32 id) {
    const auto found = std::find_if(
        m_grabs.begin(), m_grabs.end(), [id](const Grab& grab) { return grab.id == id; });
    if (found == m_grabs.end())
        return;
    const auto released = *found;
    // Erased before holds runs, so the check only sees the remaining entries.
    m_grabs.erase(found);
    // Another id on the same combination keeps the grab.
    if (holds(released.keycode, released.modifiers))
        return;
    // Without a connection there is nothing to give back.
    if (auto* c = connection())
        ungrabVariants(c, released.keycode, released.modifiers);
}

bool X11HotKeys::holds(quint8 keycode, quint16 modifiers) const {
    return std::any_of(m_grabs.begin(), m_grabs.end(),
        [&](const Grab& grab) { return grab.keycode == keycode && grab.modifiers == modifiers; });
}

bool X11HotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Clearing the 0x80 bit, which marks events sent by another client, lets sent key presses
    // match as well.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    // The press's state also carries lock and mouse button bits. Masking makes it comparable with
    // the stored masks: Ctrl pressed with Num Lock on gives CONTROL only.
    const auto mask = quint16(press->state & kRelevantModifiers);
    for (const auto& grab : m_grabs) {
        // The first matching entry wins, so when several ids share a combination only the earliest
        // recorded id is activated.
        if (grab.keycode == press->detail && grab.modifiers == mask) {
            QMetaObject::invokeMethod(
                this, [this, id = grab.id] { emit activated(id); }, Qt::QueuedConnection);
            // Returning true consumes the press, so Qt never delivers it as a key event.
            return true;
        }
    }
    return false;
}
