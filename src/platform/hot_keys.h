#pragma once

#include <functional>

#include <QHash>

class X11HotKeys;

// The process-wide global shortcuts: a handler per id, run on the GUI thread when its key
// combination is pressed, whichever application is in front. A combination that cannot be had
// (no X display, held by another program) fails silently: its handler never runs.
class HotKeys {
public:
    static HotKeys& shared();

    // A later registration under the same id replaces the handler and gives the earlier
    // combination back to the system.
    void registerKey(
        quint32 id, Qt::Key key, Qt::KeyboardModifiers modifiers, std::function<void()> handler);

private:
    HotKeys();
    void installIfNeeded();
    void run(quint32 id) const;

    QHash<quint32, std::function<void()>> m_handlers;
    X11HotKeys* m_keys = nullptr;
};
