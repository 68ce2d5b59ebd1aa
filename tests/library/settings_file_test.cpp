/*
 * Checks that SettingsFile::sectionKeys reads the keys of the "phoneLink" section from a settings
 * file. Keys come back as "section/key". A file that is readable but has no such section gives an
 * empty list. An empty file, a cut or keyless line in the section, or certain bytes anywhere give
 * std::nullopt. Every case overwrites the same file under TestHome. The file is then removed, and
 * finally a folder is put in its place.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QDir>
#include <QFile>
#include <QList>

#include "library/settings_file.h"
#include "support/test_home.h"

namespace {

// A section as an editor saves it is whole, whatever its line ends and whatever the rest of the
// file holds in whatever encoding; damage to the section, or that a file cut short or overwritten
// leaves, is not.
TEST(SettingsFile, HandEditsLeaveTheSectionWholeAndDamageToItDoesNot) {
    // One file to read; keys is the expected answer, where nullopt means the file is refused as
    // unreadable and an empty list means it was read but holds no key of the section.
    struct Case {
        const char* name;
        QByteArray contents;
        std::optional<QStringList> keys;
    };
    // Expected when the section holds the single key "knownPeers"; none is the answer for a
    // readable file without the section.
    const QStringList peers{"phoneLink/knownPeers"};
    const QStringList none;
    // Sections of the same name are merged in file order, so the keys of both "[phoneLink]" blocks
    // come back one after the other. "[phoneLinks]" and "[phoneLinkX" do not count as the section,
    // while a header with spaces around its name does.
    const QList<Case> cases{
        {"as written", "[General]\nupdateFeedURL=\n\n[phoneLink]\nknownPeers=a\n", peers},
        {"no final line end", "[General]\nupdateFeedURL=\n[phoneLink]\nknownPeers=a", peers},
        {"Windows line ends", "[General]\r\nupdateFeedURL=\r\n[phoneLink]\r\nknownPeers=a", peers},
        {"old Mac line ends", "[General]\rupdateFeedURL=\r[phoneLink]\rknownPeers=a", peers},
        {"a byte-order mark", "\xef\xbb\xbf[phoneLink]\nknownPeers=a", peers},
        {"a byte-order mark alone", "\xef\xbb\xbf", none},
        {"comments, blanks, tabs and spaces",
            "; one\n  # two\n\n \t\n  [ phoneLink ]  \n\tknownPeers = a ; three\n# x=y\n;z=1",
            peers},
        {"two sections of the name, a section after",
            "[phoneLink]\nknownPeers=a\n[zzz]\nedited\n[phoneLink]\nwrongCodes=b\n[zzz]\nx",
            QStringList{"phoneLink/knownPeers", "phoneLink/wrongCodes"}},
        {"Polish letters", "[General]\nfolder=/home/zażółć\n[phoneLink]\nnote=zażółć",
            {{"phoneLink/note"}}},
        {"no section of the name", "[General]\nupdateFeedURL=\n[phoneLinks]\nknownPeers=a", none},
        {"elsewhere: stray words, a header without \"]\", a form feed, ISO-8859-2 and cp1250",
            "stray\n[General]\nupdateFeedURL\nupdateFeedURL=\xb1\xe6\xea\n\f\n[moje\nsłowo\n"
            "; \xb9\xe6\xea\n\v\t\n[phoneLinkX\n[phoneLink]\nknownPeers=a\n[mine]\n\xb1\n\f",
            peers},
        {"empty", "", std::nullopt},
        {"a key cut before its \"=\"", "[phoneLink]\nknownPeers=a\nwrongCodesFrom", std::nullopt},
        {"a key without \"=\" inside", "[phoneLink]\nknownPeers\nwrongCodes=1\n", std::nullopt},
        {"a section header cut", "[General]\nupdateFeedURL=\n[phoneLi", std::nullopt},
        {"a header cut to its bracket", "[General]\nupdateFeedURL=\n[", std::nullopt},
        {"its own header unclosed", "[phoneLink\nknownPeers=a\n[zzz]\nx=1\n", std::nullopt},
        {"a control byte elsewhere", "[General]\nx=a\x01\n[phoneLink]\nknownPeers=a\n",
            std::nullopt},
        {"a NUL byte elsewhere", QByteArray("[phoneLink]\nknownPeers=a\n[zzz]\nx=") + '\0' + "\n",
            std::nullopt},
        {"a form feed inside", "[phoneLink]\n\f\nknownPeers=a\n", std::nullopt},
        {"bytes that are no UTF-8 inside", "[phoneLink]\nknownPeers=\xff\xfe\n", std::nullopt},
        {"a comment in ISO-8859-2 inside", "[phoneLink]\n; \xb1\xe6\xea\nknownPeers=a\n",
            std::nullopt},
        {"a byte-order mark further in", "[phoneLink]\n\xef\xbb\xbfknownPeers\n", std::nullopt},
    };
    // The same file name serves every case, so each case's contents replace those of the one
    // before.
    const auto name = QStringLiteral("settings.conf");
    const auto path = TestHome::path() + u'/' + name;
    // SCOPED_TRACE puts the case name on any failure inside the loop, since the expectation itself
    // does not show which case is being checked.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        TestHome::writeFile(name, each.contents);
        EXPECT_EQ(SettingsFile::sectionKeys(path, "phoneLink"), each.keys);
    }
    // With the file gone the answer is an empty list, not nullopt, so "nothing stored yet" is told
    // apart from a damaged file.
    QFile::remove(path);
    EXPECT_EQ(SettingsFile::sectionKeys(path, "phoneLink"), none) << "nothing stored yet";
    // mkpath makes a directory at the file's own path; reading a folder is refused with nullopt
    // rather than read as empty.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(SettingsFile::sectionKeys(path, "phoneLink"), std::nullopt)
        << "a folder in its place";
}

} // namespace
