#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QList>

#include "library/settings_file.h"
#include "support/test_home.h"

namespace {

// Files as an editor saves them are whole, whatever their line ends; damage that QSettings would
// read past, or that a file cut short leaves, is not.
TEST(SettingsFile, HandEditsAreWholeAndDamageIsNot) {
    struct Case {
        const char* name;
        QByteArray contents;
        bool whole;
    };
    const QList<Case> cases{
        {"as written", "[General]\nupdateFeedURL=\n\n[phoneLink]\nknownPeers=a\n", true},
        {"no final line end", "[General]\nupdateFeedURL=\n[phoneLink]\nknownPeers=a", true},
        {"Windows line ends", "[General]\r\nupdateFeedURL=\r\n[phoneLink]\r\nknownPeers=a", true},
        {"old Mac line ends", "[General]\rupdateFeedURL=\r[phoneLink]\rknownPeers=a", true},
        {"a byte-order mark", "\xef\xbb\xbf[phoneLink]\nknownPeers=a", true},
        {"a byte-order mark alone", "\xef\xbb\xbf", true},
        {"comments, blanks, tabs and spaces",
            "; one\n  # two\n\n \t\n[phoneLink]  \n\tknownPeers = a ; three\n# four", true},
        {"Polish letters", "[General]\nfolder=/home/zażółć", true},
        {"empty", "", false},
        {"a key cut before its \"=\"", "[phoneLink]\nknownPeers=a\nwrongCodesFrom", false},
        {"a key without \"=\" inside", "[phoneLink]\nknownPeers\nwrongCodes=1\n", false},
        {"a section header cut", "[General]\nupdateFeedURL=\n[phoneLi", false},
        {"a control byte", "[phoneLink]\nknownPeers=a\x01\n", false},
        {"bytes that are no UTF-8", "[phoneLink]\nknownPeers=\xff\xfe\n", false},
        {"a byte-order mark further in", "[phoneLink]\n\xef\xbb\xbfknownPeers\n", false},
    };
    const auto name = QStringLiteral("settings.conf");
    const auto path = TestHome::path() + u'/' + name;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        TestHome::writeFile(name, each.contents);
        EXPECT_EQ(SettingsFile::isWhole(path), each.whole);
    }
    QFile::remove(path);
    EXPECT_TRUE(SettingsFile::isWhole(path)) << "nothing stored yet";
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(SettingsFile::isWhole(path)) << "a folder in its place";
}

} // namespace
