#include "platform/x11_frame_changes.h"

#include <cstdlib>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>

#include "platform/x11_windows.h"

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

X11FrameChanges::X11FrameChanges(QWindow& window, QObject* parent)
    : QObject(parent)
    , m_window(&window) {
    auto* c = connection();
    if (!c)
        return;
    static constexpr char kName[] = "_NET_FRAME_EXTENTS";
    auto* answer = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(sizeof kName - 1), kName), nullptr);
    if (!answer)
        return;
    m_extentsAtom = answer->atom;
    std::free(answer);
    // Qt already listens for property changes on its own windows.
    qGuiApp->installNativeEventFilter(this);
}

X11FrameChanges::~X11FrameChanges() {
    if (m_extentsAtom && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool X11FrameChanges::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !m_window)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    // A new room only: a window left without a manager stays where its frame was. Only a
    // window that exists on the server can have been framed.
    if (change->atom != m_extentsAtom || change->state != XCB_PROPERTY_NEW_VALUE
        || !m_window->handle() || change->window != xcb_window_t(m_window->winId()))
        return false;
    QMetaObject::invokeMethod(
        this,
        [this, id = quint32(change->window)] {
            if (const auto frame = X11Windows::publishedFrameExtents(id))
                emit changed(*frame);
        },
        Qt::QueuedConnection);
    return false;
}
