#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "library/file_io.h"
#include "library/leftover_files.h"
#include "library/paths.h"
#include "library/session_meta.h"
#include "support/test_home.h"

namespace {

// A project id with a dot: it must be taken as it is, not as a pattern.
const QStringList kProjects{QStringLiteral("alfa"), QStringLiteral("be.ta")};

QDateTime aMinuteAgo() {
    return QDateTime::currentDateTimeUtc().addSecs(-60);
}

// A folder the clean-up looks in (relative to the library folder) and the temporaries that the
// application's writers leave there.
struct Place {
    QString folder;
    QStringList own;
};

// In an item folder.
const QStringList kItemTemporaries{".session.json.x9Y8z7", ".status.Ab12Cd", ".context.md.QWErty",
    ".output.txt.aaaaaa", ".note.md.Ab12Cd", ".result.json.Ab12Cd", ".state.json.Ab12Cd",
    ".speakers.json.Ab12Cd", ".waveform.json.Ab12Cd", ".text.txt.Ab12Cd", ".email.eml.Ab12Cd",
    ".email.json.Ab12Cd", ".wdroz.command.Ab12Cd", ".transcript.srt.Ab12Cd",
    ".transcript.orig.srt.Ab12Cd", ".transcript.lang.Ab12Cd", ".transcript.speakers.txt.Ab12Cd",
    ".transcript.en.json.Ab12Cd", ".transcript.lines.pt-BR.json.Ab12Cd", ".audio.m4a.Ab12Cd",
    ".audio.mp3.Zz99zz", ".files.Ab12Cd", "qt_temp.Kk1Jj2",
    // What earlier versions of the processing and e-mail scripts left.
    ".status.12345", ".result.json.4194304", ".note.md.7", ".transcript.srt.300",
    ".transcript.lang.99", ".email.json.ab_12cd3"};
const QStringList kScreenTemporaries{".incoming-Zz9Yy8", ".001.png.Pq7Rs6", ".1000.png.Ab12Cd"};

const QList<Place>& ownTemporaries() {
    static const QList<Place> places{
        {QString(), {".config.json.Ab12Cd"}},
        {"state",
            {".alfa.json.Mm3Nn4", ".alfa.proposal.json.a1B2c3", ".alfa.queue.json.ZZ99zz",
                ".alfa.proposal.tmp.json.q1w2e3", ".be.ta.json.Ab12Cd"}},
        {"notes/alfa",
            {".2024-05-01_093000_alfa.md.Tt5Uu6", ".2024-05-01_093000_alfa-2.md.000000"}},
        {"notes/alfa/assets/2024-05-01_093000_alfa", {"qt_temp.Kk1Jj2"}},
        {"sessions/2024-05-01_093000_alfa", kItemTemporaries},
        {"sessions/2024-05-01_093000_alfa/screens", kScreenTemporaries},
        {"sessions/2024-05-01_093000_alfa/files", {"qt_temp.Kk1Jj2"}},
        {"sessions/figma-AbCd1234-1-2", kItemTemporaries},
        {"sessions/figma-AbCd1234-1-2/screens", kScreenTemporaries},
    };
    return places;
}

// Hidden names a user may keep anywhere, and the app's own names gone slightly wrong.
const QStringList kUsersNames{".env.backup", ".x.sample", ".notes.md.backup", ".hidden.draft1",
    ".plan.md.backup", ".draft.md.Qw12er", ".my-annotations.backup", ".thumb.backup",
    ".todo.backup", ".notes.backup", ".shot.png.Ab12Cd", ".pic.backup", "notes.Ab12Cd",
    "session.json.Ab12Cd", ".session.json", ".session.json.Ab12C", ".session.json.Ab-12C",
    ".session.json.Ab12Cde", ".session.json.Ab12Cd~", ".session.json.Ab12Cd\n", "..Ab12Cd",
    ".config.json.Ab12Cd.x", "qt_temp.Xy12Z", "qt_temp.Xy12Z_", ".incoming-a1b2c",
    ".status.12345678", ".status.12a45", ".email.json.abcdefghi", ".email.json.ABCD1234",
    ".gamma.json.Ab12Cd", ".2024-05-01_093000_alfa.txt.Ab12Cd"};

// Every folder the clean-up visits, and folders beside and below them that it must leave alone.
const QStringList kFolders{QString(), "state", "state/mynotes", "notes", "notes/alfa",
    "notes/alfa/sub", "notes/alfa/assets", "notes/alfa/assets/2024-05-01_093000_alfa",
    "notes/alfa/assets/mine", "notes/gamma", "notes/mine", "sessions",
    "sessions/2024-05-01_093000_alfa", "sessions/2024-05-01_093000_alfa/screens",
    "sessions/2024-05-01_093000_alfa/files", "sessions/2024-05-01_093000_alfa/sub",
    "sessions/figma-AbCd1234-1-2", "sessions/figma-AbCd1234-1-2/screens",
    // The user's folders among the items: what they hold is theirs, whatever it is called.
    "sessions/my-folder3", "sessions/my-folder3/sub", "sessions/user folder",
    "sessions/user folder/screens", "sessions/user folder/files", "sessions/.hidden",
    "sessions/.hidden/screens", "sessions/2024-05-01_09300_alfa", "sessions/2024-5-01_093000_alfa",
    "sessions/figma-AbCd1234-1-3", "sessions/copy", "sessions/linked-record", "models"};

// An item's record, with the id it names.
QByteArray sessionJson(const QString& id) {
    return QStringLiteral(R"({"id":"%1","projectId":"alfa","projectName":"Alfa","kind":"note",)"
                          R"("startedAt":"2024-05-01T07:30:00Z","audioFile":"","screens":[]})")
        .arg(id)
        .toUtf8();
}

QStringList allOwnNames() {
    QStringList names;
    for (const auto& place : ownTemporaries())
        names.append(place.own);
    names.removeDuplicates();
    return names;
}

QString join(const QString& folder, const QString& name) {
    return folder.isEmpty() ? name : folder + u'/' + name;
}

// Sets everything in the folder, and the folder itself, an hour back; links are not followed.
void makeAllOld(const QString& folder) {
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (walk.hasNext())
        TestHome::makeOld(walk.next());
    TestHome::makeOld(folder);
}

// Files planted under the home with their own path as contents, so any change shows.
class Planted {
public:
    QString put(const QString& base, const QString& relative, const QByteArray& contents = {}) {
        const auto path = QDir::cleanPath(base + u'/' + relative);
        const auto bytes = contents.isEmpty() ? path.toUtf8() : contents;
        m_files.insert(path, bytes);
        TestHome::writeFile(QDir(TestHome::path()).relativeFilePath(path), bytes);
        return path;
    }

    // Every planted file but `except` is there byte for byte.
    void expectKept(const QStringList& except = {}) const {
        for (auto file = m_files.cbegin(); file != m_files.cend(); ++file) {
            if (!except.contains(file.key())) {
                EXPECT_EQ(FileIO::readBytes(file.key()), file.value()) << file.key().toStdString();
            }
        }
    }

    // No file under the folder but the planted ones.
    void expectNothingElseIn(const QString& folder) const {
        QDirIterator walk(
            folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const auto path = walk.next();
            EXPECT_TRUE(m_files.contains(path)) << path.toStdString();
        }
    }

private:
    QHash<QString, QByteArray> m_files;
};

// In every folder of the library: the user's names, and the app's names of every folder. The
// records that make a folder not named as an item id an item's, or not: its own item, another
// item's copy, and its own item's record behind a link out of the library.
void plantEveryName(Planted& planted) {
    for (const auto& folder : kFolders) {
        for (const auto& name : kUsersNames + allOwnNames())
            planted.put(Paths::root(), join(folder, name));
    }
    planted.put(
        Paths::sessions(), "figma-AbCd1234-1-2/session.json", sessionJson("figma-AbCd1234-1-2"));
    planted.put(Paths::sessions(), "copy/session.json", sessionJson("2024-05-01_093000_alfa"));
    const auto record
        = planted.put(TestHome::path(), "records/session.json", sessionJson("linked-record"));
    ASSERT_TRUE(QFile::link(record, Paths::sessions() + "/linked-record/session.json"));
}

// Where the app's own temporaries lie among them, sorted.
QStringList ownTemporaryPaths() {
    QStringList own;
    for (const auto& place : ownTemporaries()) {
        for (const auto& name : place.own)
            own.append(Paths::root() + u'/' + join(place.folder, name));
    }
    own.sort();
    return own;
}

// The clean-up removed the app's own temporaries and nothing else.
void expectRemovedExactly(QStringList removed, const QStringList& own) {
    removed.sort();
    EXPECT_EQ(removed, own);
    for (const auto& path : own)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
}

TEST(Leftovers, OnlyTheAppsOwnTemporariesGoAndOnlyWhenOld) {
    Planted planted;
    plantEveryName(planted);
    const auto own = ownTemporaryPaths();

    EXPECT_TRUE(Leftovers::removeTemporaries(aMinuteAgo(), kProjects).isEmpty())
        << "a write may still be going on";
    planted.expectKept();

    makeAllOld(Paths::root());
    expectRemovedExactly(Leftovers::removeTemporaries(aMinuteAgo(), kProjects), own);
    planted.expectKept(own);
}

// A library kept on another disk behind the link ~/Vessamoor is cleaned where it lies; a link
// below it still leads nowhere the clean-up goes.
TEST(Leftovers, ALinkedLibraryFolderIsCleanedButNotWhatALinkInsideItLeadsTo) {
    const auto disk = TestHome::path() + QStringLiteral("/disk/Vessamoor");
    ASSERT_TRUE(QDir().mkpath(disk));
    ASSERT_TRUE(QFile::link(disk, Paths::root()));
    Planted planted;
    plantEveryName(planted);
    const auto own = ownTemporaryPaths();
    const auto outside = TestHome::path() + QStringLiteral("/elsewhere");
    for (const auto& name : allOwnNames() + QStringList{"audio.m4a"})
        planted.put(outside, name);
    const auto link = Paths::sessions() + QStringLiteral("/2024-05-01_093009_alfa");
    ASSERT_TRUE(QFile::link(outside, link));
    makeAllOld(disk);
    makeAllOld(outside);

    EXPECT_TRUE(Leftovers::unfinishedImports(aMinuteAgo()).isEmpty());
    expectRemovedExactly(Leftovers::removeTemporaries(aMinuteAgo(), kProjects), own);
    planted.expectKept(own);
    planted.expectNothingElseIn(outside);
    EXPECT_EQ(QFileInfo(Paths::root()).symLinkTarget(), disk);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), outside);
}

// A link in the library to a folder outside it. Behind it: the user's names, the names the
// clean-up would take if it were the folder it stands for, and `extra` files.
struct LinkCase {
    QString link;
    QString standsFor;
    QStringList extra;
};

TEST(Leftovers, NothingIsTouchedBehindALink) {
    const QList<LinkCase> cases{
        {"notes", "notes", {}},
        {"state", "state", {}},
        {"sessions", "sessions",
            // An import cut off with nothing copied yet, and one with its copied file.
            {"2024-05-01_093001_alfa/screens/.incoming-Ab12Cd",
                "2024-05-01_093002_alfa/audio.m4a"}},
        {"sessions/2024-05-01_093000_alfa", "sessions/2024-05-01_093000_alfa", {}},
        {"sessions/2024-05-01_093001_alfa", {}, {"screens/.incoming-Ab12Cd"}},
        {"sessions/2024-05-01_093002_alfa", {}, {"audio.m4a", "screens/001.png"}},
        {"sessions/2024-05-01_093000_alfa/screens", "sessions/2024-05-01_093000_alfa/screens", {}},
        {"sessions/2024-05-01_093000_alfa/files", "sessions/2024-05-01_093000_alfa/files", {}},
        {"notes/alfa", "notes/alfa", {}},
        {"notes/alfa/assets", "notes/alfa/assets", {}},
        {"notes/alfa/assets/2024-05-01_093000_alfa", "notes/alfa/assets/2024-05-01_093000_alfa",
            {}},
    };
    const auto outside = TestHome::path() + QStringLiteral("/elsewhere");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        ASSERT_TRUE(QDir(Paths::root()).removeRecursively());
        ASSERT_TRUE(QDir(outside).removeRecursively());
        const auto target = outside + u'/' + c.link;
        Planted planted;
        for (const auto& place : ownTemporaries()) {
            if (c.standsFor.isEmpty()
                || (place.folder != c.standsFor && !place.folder.startsWith(c.standsFor + u'/')))
                continue;
            const auto below = place.folder.mid(c.standsFor.size() + 1);
            for (const auto& name : place.own + kUsersNames)
                planted.put(target, join(below, name));
        }
        for (const auto& file : c.extra)
            planted.put(target, file);
        const auto link = Paths::root() + u'/' + c.link;
        QDir().mkpath(QFileInfo(link).path());
        ASSERT_TRUE(QFile::link(target, link));
        // The walk does run: the library's own leftover goes.
        const auto config = Paths::root() + QStringLiteral("/.config.json.Ab12Cd");
        TestHome::writeFile(QStringLiteral("Vessamoor/.config.json.Ab12Cd"), "x");
        makeAllOld(Paths::root());
        makeAllOld(outside);

        EXPECT_TRUE(Leftovers::unfinishedImports(aMinuteAgo()).isEmpty());
        EXPECT_EQ(Leftovers::removeTemporaries(aMinuteAgo(), kProjects), QStringList{config});
        planted.expectKept();
        planted.expectNothingElseIn(outside);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    }
}

TEST(Leftovers, AFolderThatHoldsAnythingElseIsNeverRemoved) {
    Planted planted;
    for (const auto* name : {"my-folder3/.notes.backup", "2024-05-01_093000_alfa/.notes.backup",
             "2024-05-01_093000_alfa-2/screens/.thumb.backup",
             "2024-05-01_093000_alfa-3/files/.x.sample"})
        planted.put(Paths::sessions(), QString::fromUtf8(name));
    // A folder the user made and left empty is theirs too.
    const auto usersEmpty = Paths::sessions() + QStringLiteral("/mine/screens");
    QDir().mkpath(usersEmpty);
    // What an import leaves when it is cut off before copying: the folder goes.
    const auto cutOff = Paths::sessions() + QStringLiteral("/2024-05-01_093000_alfa-4");
    TestHome::writeFile(
        QStringLiteral("Vessamoor/sessions/2024-05-01_093000_alfa-4/screens/.incoming-Ab12Cd"), "");
    makeAllOld(Paths::root());

    // An item's "files" holds any name, so "-3" may be finished as an item: it is not removed.
    Leftovers::unfinishedImports(aMinuteAgo());
    planted.expectKept();
    EXPECT_TRUE(QFileInfo(usersEmpty).isDir());
    EXPECT_FALSE(QFileInfo::exists(cutOff));
}

// An item's record naming `named` (paths in its folder) in the field that holds such a file: a
// screenshot in "screens", an imported file in "files", the recording elsewhere.
QByteArray recordNaming(const QString& id, const QStringList& named) {
    SessionMeta meta;
    meta.id = id;
    meta.projectId = QStringLiteral("alfa");
    meta.projectName = QStringLiteral("Alfa");
    meta.kind = QStringLiteral("file");
    meta.startedAt = QDateTime(QDate(2024, 5, 1), QTime(7, 30), Qt::UTC);
    for (const auto& path : named) {
        if (path.startsWith(QStringLiteral("screens/"))) {
            Screenshot screen;
            screen.file = path;
            meta.screens.append(screen);
        } else if (path.startsWith(QStringLiteral("files/"))) {
            meta.files = meta.files.value_or(QStringList()) + QStringList{path};
        } else {
            meta.audioFile = path;
        }
    }
    return meta.encode();
}

// Every name the clean-up takes for the app's, in every folder of an item, given to a file the
// item's record names (its recording, a screenshot, its imported file), and to the copy in
// "assets" of a screenshot it names: each stays byte for byte, while the same names unrecorded
// beside it go. An item whose record cannot be read keeps all. Links named so, recorded or not,
// stay links, and what they lead to out of the library is untouched.
TEST(Leftovers, AFileItsRecordNamesStaysWhateverItIsCalled) {
    const QString item = QStringLiteral("sessions/2024-05-01_093000_alfa");
    Planted planted;
    QStringList own;
    int number = 0;
    const auto newItem = [&](const QStringList& named, const QString& id = {}) {
        const auto itemId
            = id.isEmpty() ? QStringLiteral("2024-05-01_093000_alfa-%1").arg(++number) : id;
        planted.put(Paths::sessions(), itemId + QStringLiteral("/session.json"),
            recordNaming(itemId, named));
        for (const auto& path : named)
            planted.put(Paths::sessions(), join(itemId, path));
        return itemId;
    };
    for (const auto& place : ownTemporaries()) {
        if (place.folder != item && !place.folder.startsWith(item + u'/'))
            continue;
        const auto folder = place.folder.mid(item.size() + 1); // "", "screens" or "files"
        for (const auto& name : place.own) {
            const auto id = newItem({join(folder, name)});
            for (const auto& other : place.own) {
                if (other != name)
                    own.append(planted.put(Paths::sessions(), join(id, join(folder, other))));
            }
            for (const auto& users : kUsersNames)
                planted.put(Paths::sessions(), join(id, join(folder, users)));
        }
    }
    // An imported file so named, beside a copy an earlier version left in "files".
    const auto imported = newItem({QStringLiteral("files/qt_temp.AB12cd")});
    own.append(planted.put(Paths::sessions(), imported + QStringLiteral("/files/qt_temp.Kk1Jj2")));
    // A folder named otherwise, holding the item its name is the id of.
    const auto figma
        = newItem({QStringLiteral("qt_temp.Kk1Jj2"), QStringLiteral("screens/.incoming-Zz9Yy8")},
            QStringLiteral("figma-AbCd1234-1-2"));
    own.append(planted.put(Paths::sessions(), figma + QStringLiteral("/.session.json.x9Y8z7")));

    // A screenshot's copy for implementing the item, beside a copy left by an earlier run.
    const auto shown = newItem({QStringLiteral("screens/qt_temp.Kk1Jj2")});
    const auto assets = QStringLiteral("notes/alfa/assets/") + shown;
    planted.put(Paths::root(), assets + QStringLiteral("/qt_temp.Kk1Jj2"));
    own.append(planted.put(Paths::root(), assets + QStringLiteral("/qt_temp.Zz11Yy")));

    // A record that cannot be read may name anything in its folder, and its screenshots' copies.
    const auto damaged = QStringLiteral("2024-05-01_093000_alfa-99");
    planted.put(Paths::sessions(), damaged + QStringLiteral("/session.json"), "{\"id\":");
    for (const auto& place : ownTemporaries()) {
        if (place.folder == item || place.folder.startsWith(item + u'/')) {
            for (const auto& name : place.own)
                planted.put(
                    Paths::sessions(), damaged + place.folder.mid(item.size()) + u'/' + name);
        }
    }
    planted.put(Paths::root(), QStringLiteral("notes/alfa/assets/") + damaged + "/qt_temp.Kk1Jj2");

    // Links named as the app's temporaries, to the user's files out of the library.
    const auto outside = TestHome::path() + QStringLiteral("/elsewhere");
    const auto linked = QStringLiteral("2024-05-01_093000_alfa-98");
    planted.put(Paths::sessions(), linked + QStringLiteral("/session.json"),
        recordNaming(linked, {QStringLiteral("files/qt_temp.Ll2Ll2")}));
    QStringList links{Paths::sessions() + u'/' + linked + QStringLiteral("/files/qt_temp.Ll2Ll2")};
    for (const auto* name : {"qt_temp.Ll1Ll1", ".audio.m4a.Ll1Ll1", "screens/.incoming-Ll1Ll1",
             "screens/.001.png.Ll1Ll1", "files/qt_temp.Ll1Ll1"})
        links.append(Paths::sessions() + u'/' + linked + u'/' + QString::fromUtf8(name));
    links.append(Paths::root() + u'/' + assets + QStringLiteral("/qt_temp.Ll1Ll1"));
    for (const auto& link : links) {
        const auto target
            = planted.put(outside, QStringLiteral("mine-%1").arg(links.indexOf(link)));
        QDir().mkpath(QFileInfo(link).path());
        ASSERT_TRUE(QFile::link(target, link));
    }
    makeAllOld(Paths::root());
    makeAllOld(outside);

    own.sort();
    expectRemovedExactly(Leftovers::removeTemporaries(aMinuteAgo(), kProjects), own);
    planted.expectKept(own);
    planted.expectNothingElseIn(outside);
    for (const auto& link : links)
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
}

} // namespace
