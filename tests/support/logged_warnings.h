/*
 * Collects warning-level Qt messages while an instance lives, then puts the previous handler back.
 * The capture-less lambda is what qInstallMessageHandler accepts, so the list is static: it is
 * shared by all instances, and each constructor clears it.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The warnings the application logs while the object lives.
class LoggedWarnings {
public:
    LoggedWarnings() {
        s_said.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type == QtWarningMsg)
                    s_said.append(message);
            });
    }
    ~LoggedWarnings() { qInstallMessageHandler(m_previous); }
    LoggedWarnings(const LoggedWarnings&) = delete;
    LoggedWarnings& operator=(const LoggedWarnings&) = delete;

    // Counts messages that contain `text` anywhere in them, case-sensitively.
    int containing(const QString& text) const { return int(s_said.filter(text).size()); }
    const QStringList& said() const { return s_said; }

private:
    static inline QStringList s_said;
    QtMessageHandler m_previous;
};
