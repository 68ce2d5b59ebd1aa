#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPointer>

class QWindow;

// Tells when the window manager frames one of the application's windows anew: a manager that
// starts after the window was shown, one that replaces another, or a new frame theme each
// publish the frame's room again (_NET_FRAME_EXTENTS). Without an X display nothing is told.
class X11FrameChanges : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11FrameChanges(QWindow& window, QObject* parent = nullptr);
    ~X11FrameChanges() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The room the frame takes now, queued to the event loop.
    void changed(const QMargins& frame);

private:
    QPointer<QWindow> m_window;
    quint32 m_extentsAtom = 0;
};
