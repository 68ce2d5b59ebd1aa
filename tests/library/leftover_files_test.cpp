#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "library/leftover_files.h"
#include "library/paths.h"
#include "support/test_home.h"

namespace {

QDateTime aMinuteAgo() {
    return QDateTime::currentDateTimeUtc().addSecs(-60);
}

// Writes a file under the home folder, an hour old unless `fresh`.
QString put(const QString& relativePath, bool fresh = false) {
    const auto path = TestHome::writeFile(relativePath, "x");
    if (!fresh)
        TestHome::makeOld(path);
    return path;
}

TEST(Leftovers, StartUpRemovesItsOwnOldTemporaryFilesAndNothingElse) {
    const QStringList own = {
        put(QStringLiteral("Vessamoor/.config.json.Ab12Cd")),
        put(QStringLiteral("Vessamoor/sessions/i1/.session.json.x9Y8z7")),
        put(QStringLiteral("Vessamoor/sessions/i1/.context.md.QWErty")),
        put(QStringLiteral("Vessamoor/sessions/i1/qt_temp.a1B2c3")),
        put(QStringLiteral("Vessamoor/sessions/i1/screens/.incoming-Zz9Yy8")),
        put(QStringLiteral("Vessamoor/sessions/i1/screens/.001.png.Pq7Rs6")),
        put(QStringLiteral("Vessamoor/sessions/i1/files/qt_temp.Kk1Jj2")),
        put(QStringLiteral("Vessamoor/state/alfa/.state.json.Mm3Nn4")),
        put(QStringLiteral("Vessamoor/notes/alfa/.i1.md.Tt5Uu6")),
    };
    const QStringList others = {
        put(QStringLiteral("Vessamoor/sessions/i1/.session.json.Fresh1"), true), // being written
        put(QStringLiteral("Vessamoor/sessions/i1/session.json")),
        put(QStringLiteral("Vessamoor/sessions/i1/session.json.Ab12Cd")), // not hidden
        put(QStringLiteral("Vessamoor/sessions/i1/.session.json.Ab12C")), // five characters
        put(QStringLiteral("Vessamoor/sessions/i1/.session.json.Ab-12C")),
        put(QStringLiteral("Vessamoor/sessions/i1/files/.notes.txt.Ab12Cd")), // the user's own
        put(QStringLiteral("Vessamoor/sessions/i1/sub/.session.json.Ab12Cd")), // not the app's
        put(QStringLiteral("Vessamoor/models/.ggml-base.bin.Ab12Cd")),
        put(QStringLiteral(".context.md.Ab12Cd")), // outside the library
        put(QStringLiteral("elsewhere/.session.json.Ab12Cd")),
        put(QStringLiteral("Vessamoor/config.json.broken-20240501-093000")),
    };
    // A link to a folder outside the library is never followed.
    QFile::link(TestHome::path() + QStringLiteral("/elsewhere"),
        Paths::sessions() + QStringLiteral("/linked"));
    QFile::link(TestHome::path() + QStringLiteral("/elsewhere"),
        Paths::root() + QStringLiteral("/state/linked"));

    auto removed = Leftovers::removeTemporaries(aMinuteAgo());
    removed.sort();
    auto expected = own;
    expected.sort();
    EXPECT_EQ(removed, expected);
    for (const auto& path : own)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const auto& path : others)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

TEST(Leftovers, TemporaryNamesAreTheAppsOwnPatternsOnly) {
    for (const auto* name : {".session.json.Ab12Cd", ".context.md.000000", ".x.AbCdEf",
             "qt_temp.Xy12Zz", ".incoming-a1b2c3"})
        EXPECT_TRUE(Leftovers::isTemporaryName(QString::fromUtf8(name))) << name;
    for (const auto* name :
        {"session.json", ".session.json", ".session.json.Ab12Cde", "..Ab12Cd", "qt_temp.Xy12Z",
            "qt_temp.Xy12Z_", ".incoming-a1b2c", "notes.Ab12Cd", ".session.json.Ab12Cd~"})
        EXPECT_FALSE(Leftovers::isTemporaryName(QString::fromUtf8(name))) << name;
}

} // namespace
