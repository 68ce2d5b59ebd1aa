/*
 * Tests how names of uploaded files are cleaned and prefixed, and how an upload request's sizes
 * are checked. UploadNames::clean makes a name into one safe file name or returns the fallback,
 * and recording and photo build on it by adding a numeric prefix. UploadRequest::from turns a JSON
 * object into a request, or into nothing when a size is out of range.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "phonelink/upload_names.h"
#include "phonelink/upload_request.h"

namespace {

TEST(UploadNames, CleaningTable) {
    const QString fallback = QStringLiteral("foto0.jpg");
    const QString longName = QString(250, u'ż');
    struct Case {
        QString given;
        QString expected;
    };
    // Each "/" becomes "-", so "../../etc/passwd" stays one name inside its folder. NUL, newline
    // and tab are dropped rather than replaced. A name left empty, ".", ".." or made only of
    // control characters takes the fallback.
    const QList<Case> cases{
        {"zdjęcie.jpg", "zdjęcie.jpg"}, {"a/b.m4a", "a-b.m4a"},
        {"../../etc/passwd", "..-..-etc-passwd"},
        {QStringLiteral("a\u0000b\nc\td.jpg"), "abcd.jpg"}, {"", fallback}, {".", fallback},
        {"..", fallback}, {"\n\r", fallback},
        {longName, QString(100, u'ż')}, // "ż" takes two bytes: 200 bytes in all
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.given.toStdString());
        EXPECT_EQ(UploadNames::clean(test.given, fallback), test.expected);
    }
}

// A recording is prefixed "0-" and keeps its extension only if it is audio; the case of the
// letters is kept. "strona.html" keeps its stem under ".m4a". ".bashrc" has no stem, so it gets
// the default name "nagranie.m4a".
TEST(UploadNames, RecordingsKeepOnlyAudioExtensions) {
    EXPECT_EQ(UploadNames::recording(QString()), "0-nagranie.m4a");
    EXPECT_EQ(UploadNames::recording("a/b.m4a"), "0-a-b.m4a");
    EXPECT_EQ(UploadNames::recording("Rozmowa.MP3"), "0-Rozmowa.MP3");
    EXPECT_EQ(UploadNames::recording("strona.html"), "0-strona.m4a");
    EXPECT_EQ(UploadNames::recording(".bashrc"), "0-nagranie.m4a");
}

// The prefix is the index plus one, and a missing name falls back to "foto" followed by the index.
// Index 2 gives "3-foto2.jpg".
TEST(UploadNames, PhotosAreNumberedSoTheyNeverCollide) {
    EXPECT_EQ(UploadNames::photo(QString(), 0), "1-foto0.jpg");
    EXPECT_EQ(UploadNames::photo(QString(), 2), "3-foto2.jpg");
    EXPECT_EQ(UploadNames::photo("a.jpg", 0), "1-a.jpg");
    EXPECT_EQ(UploadNames::photo("a.jpg", 1), "2-a.jpg");
}

// A size that is not a JSON number, or is missing, reads as 0. A negative, fractional or oversized
// number refuses the whole request. totalBytes adds the attachments' sizes, so 12 + 3 = 15.
TEST(UploadRequest, SizesMustBeWholeNumbersInRange) {
    const auto request = [](const QJsonValue& size) {
        return UploadRequest::from(
            {{"size", size}, {"attachments", QJsonArray{QJsonObject{{"size", 3}}}}});
    };
    EXPECT_EQ(request(12)->size, 12);
    EXPECT_EQ(request("12")->size, 0); // not a number: the default
    EXPECT_EQ(request(QJsonValue())->size, 0);
    EXPECT_FALSE(request(-1));
    EXPECT_FALSE(request(2.5));
    EXPECT_FALSE(request(double(UploadRequest::kLargest) * 2));
    EXPECT_EQ(request(12)->totalBytes(), 15);
    EXPECT_EQ(request(12)->projectId, "_inbox");
}

} // namespace
