#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

// System-wide key combinations on X11: each is grabbed on the root window, and its presses
// are taken out of the application's native event stream. Without an X display (Wayland
// without XWayland, offscreen) grabbing fails and nothing else happens.
class X11HotKeys : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11HotKeys(QObject* parent = nullptr);
    ~X11HotKeys() override;

    // Letters and digits with control, alt, shift and meta. False when there is no display or
    // another client already holds the combination (with any lock key): then nothing of it is
    // kept grabbed.
    bool grab(quint32 id, Qt::Key key, Qt::KeyboardModifiers modifiers);
    // Gives the combination grabbed under `id` back to the X server.
    void release(quint32 id);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // Queued to the event loop, after the key event has been consumed.
    void activated(quint32 id);

private:
    struct Grab {
        quint32 id;
        quint8 keycode;
        quint16 modifiers;
    };
    bool holds(quint8 keycode, quint16 modifiers) const;

    QList<Grab> m_grabs;
    bool m_filterInstalled = false;
};
