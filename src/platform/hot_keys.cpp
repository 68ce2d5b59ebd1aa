#include "platform/hot_keys.h"

#include <QGuiApplication>

#include "platform/x11_hot_keys.h"

HotKeys& HotKeys::shared() {
    static HotKeys instance;
    return instance;
}

HotKeys::HotKeys() = default;

void HotKeys::installIfNeeded() {
    if (m_keys || !qGuiApp)
        return;
    // Owned by the application, so the event filter goes away before it does.
    m_keys = new X11HotKeys(qGuiApp);
    QObject::connect(m_keys, &X11HotKeys::activated, m_keys, [this](quint32 id) { run(id); });
    QObject::connect(m_keys, &QObject::destroyed, [this] { m_keys = nullptr; });
}

void HotKeys::registerKey(
    quint32 id, Qt::Key key, Qt::KeyboardModifiers modifiers, std::function<void()> handler) {
    installIfNeeded();
    m_handlers.insert(id, std::move(handler));
    if (!m_keys)
        return;
    // The id's earlier combination goes back to the system: only the new one runs it.
    m_keys->release(id);
    m_keys->grab(id, key, modifiers);
}

void HotKeys::run(quint32 id) const {
    const auto handler = m_handlers.value(id);
    if (handler)
        handler();
}
