#pragma once

#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

// While it lives, notes the class of every window that shows: building a page must show none, as
// a part shown before it has a parent appears as a window of its own for a moment.
class WindowsShown : public QObject {
public:
    WindowsShown() { qApp->installEventFilter(this); }
    ~WindowsShown() override { qApp->removeEventFilter(this); }

    // The windows shown since the last call.
    QStringList take() { return std::exchange(m_names, {}); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow())
            m_names.append(QString::fromLatin1(widget->metaObject()->className()));
        return false;
    }

private:
    QStringList m_names;
};
