#include "support/xdotool.h"

#include <QProcess>
#include <QTest>

namespace Xdotool {

bool run(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

bool moveTo(const QPoint& global) {
    return run(
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

bool click(const QPoint& global, const char* button) {
    const bool done = moveTo(global) && run({QStringLiteral("click"), QString::fromLatin1(button)});
    QTest::qWait(100);
    return done;
}

bool key(const char* combination) {
    const bool done = run({QStringLiteral("key"), QString::fromLatin1(combination)});
    QTest::qWait(100);
    return done;
}

std::optional<quint32> focusedWindow() {
    QProcess process;
    process.start(
        QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const auto id = process.readAllStandardOutput().trimmed().toUInt(&ok);
    return ok ? std::optional<quint32>(id) : std::nullopt;
}

} // namespace Xdotool
