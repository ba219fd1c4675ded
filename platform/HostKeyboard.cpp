#include "platform/HostKeyboard.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace platform {

namespace {

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t *x11_connection() {
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

QList<xcb_window_t> roots(xcb_connection_t *connection) {
    QList<xcb_window_t> found;
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem > 0;
         xcb_screen_next(&screen))
        found << screen.data->root;
    return found;
}

// Caps Lock and Num Lock (Mod2 wherever X sets it up the usual way) change
// nothing of a chord: each is grabbed with and without them.
constexpr quint16 lock_masks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr quint16 chord_masks = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

std::optional<quint16> modifier_mask(Qt::KeyboardModifiers modifiers) {
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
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

// The key code of a letter or digit key in the keyboard's current layout.
std::optional<quint8> keycode_of(xcb_connection_t *connection, Qt::Key key) {
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    if (!letter && !digit)
        return std::nullopt;
    // Latin-1 keysyms are the characters' codes: the lower-case letter, or the digit.
    const xcb_keysym_t wanted = letter ? xcb_keysym_t(key + ('a' - 'A')) : xcb_keysym_t(key);
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const quint8 count = setup->max_keycode - setup->min_keycode + 1;
    const ReplyPointer<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr),
        &std::free);
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return std::nullopt;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int per_key = mapping->keysyms_per_keycode;
    // Only the first two levels: the key's own symbol, with and without Shift.
    for (int code = 0; code < count; ++code)
        for (int level = 0; level < std::min(per_key, 2); ++level)
            if (keysyms[code * per_key + level] == wanted)
                return quint8(setup->min_keycode + code);
    return std::nullopt;
}

bool checked(xcb_connection_t *connection, xcb_void_cookie_t cookie) {
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection, cookie), &std::free);
    return !error;
}

} // namespace

XcbHostKeyboard::XcbHostKeyboard(QObject *parent) : HostKeyboard(parent) {}

XcbHostKeyboard::~XcbHostKeyboard() {
    release_all();
    if (filtering_)
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
}

bool XcbHostKeyboard::catch_chords(const QList<QKeyCombination> &chords) {
    release_all();
    xcb_connection_t *connection = x11_connection();
    if (!connection || chords.isEmpty())
        return chords.isEmpty();
    if (!filtering_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
    }
    bool all = true;
    for (const QKeyCombination chord : chords) {
        const std::optional<quint8> keycode = keycode_of(connection, chord.key());
        const std::optional<quint16> modifiers = modifier_mask(chord.keyboardModifiers());
        if (!keycode || !modifiers) {
            all = false;
            continue;
        }
        grabs_.push_back({chord, *keycode, *modifiers});
        for (const xcb_window_t root : roots(connection))
            for (const quint16 locks : lock_masks)
                // Asynchronous both ways: nothing freezes while a chord is held.
                all &= checked(connection,
                               xcb_grab_key_checked(connection, 0, root, *modifiers | locks, *keycode,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    return all;
}

void XcbHostKeyboard::release_all() {
    xcb_connection_t *connection = x11_connection();
    if (connection && !grabs_.isEmpty()) {
        for (const Grab &grab : std::as_const(grabs_))
            for (const xcb_window_t root : roots(connection))
                for (const quint16 locks : lock_masks)
                    xcb_ungrab_key(connection, grab.keycode, root, grab.modifiers | locks);
        xcb_flush(connection);
    }
    grabs_.clear();
}

void XcbHostKeyboard::note_focus() {
    noted_focus_ = 0;
    xcb_connection_t *connection = x11_connection();
    if (!connection)
        return;
    const ReplyPointer<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    // None and PointerRoot are no window to give the keyboard back to.
    if (focus && focus->focus != XCB_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT &&
        !roots(connection).contains(focus->focus))
        noted_focus_ = focus->focus;
}

// Asked of the window manager as a pager would ask it on the person's behalf
// (a window manager refuses a program's own request where it prevents focus
// stealing), and set directly as well where no window manager runs.
void XcbHostKeyboard::give_back_focus() {
    xcb_connection_t *connection = x11_connection();
    if (!connection || noted_focus_ == 0)
        return;
    const xcb_window_t window = noted_focus_;
    // A window gone meanwhile has no attributes: nothing to give back to.
    const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return;
    const char name[] = "_NET_ACTIVE_WINDOW";
    const ReplyPointer<xcb_intern_atom_reply_t> active(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr),
        &std::free);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    if (active) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = active->atom;
        message.data.data32[0] = 2; // a pager: on the person's behalf
        message.data.data32[1] = XCB_CURRENT_TIME;
        for (const xcb_window_t root : roots(connection))
            xcb_send_event(connection, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&message));
    }
    xcb_flush(connection);
}

bool XcbHostKeyboard::nativeEventFilter(const QByteArray &type, void *message, qintptr *) {
    if (type != "xcb_generic_event_t" || grabs_.isEmpty())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // Only the grabs' own presses come to the root window.
    if (press->event != press->root)
        return false;
    for (const Grab &grab : std::as_const(grabs_)) {
        if (grab.keycode != press->detail || (press->state & chord_masks) != grab.modifiers)
            continue;
        // Once the press is through Qt: its time is then the application's
        // latest, which the window manager reads on the windows shown for it.
        QMetaObject::invokeMethod(
            this, [this, chord = grab.chord] { emit chord_pressed(chord); }, Qt::QueuedConnection);
        break;
    }
    // Passed on: Qt notes its time, and has no window of its own for it.
    return false;
}

} // namespace platform
