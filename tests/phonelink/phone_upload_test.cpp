/*
 * Sends framed uploads to the running phone link and checks what it stores and what it answers.
 * Each upload is a JSON header framed by PhoneClient::frame, followed by the recording bytes and
 * then each photo's bytes. The sizes in the header tell the link where each part ends. The tests
 * check the reply, the stored session metadata and the converted photos, and that the temporary
 * uploads folder is left empty both after successful and after refused uploads. The last test
 * checks that cleanup does not follow a symbolic link put in place of that folder.
 */
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "library/paths.h"
#include "library/session_meta.h"
#include "phone_client.h"
#include "phone_library.h"
#include "phonelink/phone_upload.h"
#include "phonelink/upload_request.h"
#include "support/test_home.h"

namespace {

using Upload = PhoneLibrary;

// Makes a solid-colour image of the given size and encodes it in memory in the given format.
QByteArray encoded(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

struct Part {
    QJsonObject attachment;
    QByteArray bytes;
};

// The recording's length goes into "size", and each photo's length goes into its attachment unless
// the case sets it. Bytes are appended in the same order as the attachments, so with a
// 200,000-byte recording the first photo starts at offset 200,000.
QByteArray uploadBytes(QJsonObject header, const QByteArray& recording, const QList<Part>& photos) {
    header.insert(QStringLiteral("type"), QStringLiteral("upload"));
    header.insert(QStringLiteral("size"), recording.size());
    QJsonArray attachments;
    QByteArray body = recording;
    // Each photo is taken by value, so inserting its size leaves the caller's list unchanged.
    for (auto photo : photos) {
        if (!photo.attachment.contains(QStringLiteral("size")))
            photo.attachment.insert(QStringLiteral("size"), photo.bytes.size());
        attachments.append(photo.attachment);
        body += photo.bytes;
    }
    header.insert(QStringLiteral("attachments"), attachments);
    return PhoneClient::frame(header) + body;
}

std::optional<SessionMeta> storedMeta(const QString& id) {
    return SessionMeta::load(Paths::sessions() + u'/' + id);
}

bool uploadsFolderEmpty() {
    // Hidden entries are counted too, so leftover dot files also make the folder non-empty.
    return QDir(PhoneUpload::uploadsFolder())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
        .isEmpty();
}

TEST_F(Upload, RecordingAndPhotosBecomeAnItem) {
    QSignalSpy attention(link.get(), &PhoneLink::attentionWanted);
    // The note and the title carry surrounding spaces and a newline, to check that both are
    // trimmed.
    const auto bytes = uploadBytes(
        withCode({{"name", "Spotkanie.m4a"}, {"projectId", "alfa"}, {"groupId", "g-2"},
            {"date", 1'700'000'000}, {"note", "  Zadzwonić do Ali \n"}, {"title", " Przegląd "}}),
        QByteArray(200'000, 'a'),
        {
            {{{"t", 1.5}}, encoded(4000, 3000, "JPG")},
            {{{"name", "zepsute.jpg"}, {"t", 2}}, QByteArray(5000, 'x')},
            {{{"name", "../../szkic.png"}, {"t", 3}}, encoded(30, 20, "PNG")},
        });
    // The longer timeout covers the large recording and the photo conversion.
    const auto exchange = PhoneClient::send(link->port(), bytes, 30000);
    ASSERT_TRUE(exchange.reply);
    EXPECT_EQ(exchange.reply->value("ok"), true);
    const auto id = exchange.reply->value("id").toString();
    const auto meta = storedMeta(id);
    ASSERT_TRUE(meta);

    EXPECT_EQ(meta->projectId, "alfa");
    EXPECT_EQ(meta->groupId, "g-2");
    EXPECT_EQ(meta->userNote, "Zadzwonić do Ali");
    EXPECT_EQ(meta->title, "Przegląd");
    // The date arrives in seconds and is stored in milliseconds: 1,700,000,000 s becomes
    // 1,700,000,000,000 ms.
    EXPECT_EQ(meta->startedAt.toMSecsSinceEpoch(), 1'700'000'000'000);
    ASSERT_EQ(meta->screens.size(), 2);
    // The broken photo in the middle is left out; the window texts keep the list positions.
    EXPECT_EQ(meta->screens[0].file, "screens/001.png");
    EXPECT_EQ(meta->screens[0].window, "Zdjęcie 1");
    EXPECT_EQ(meta->screens[0].t, 1.5);
    EXPECT_EQ(meta->screens[0].app, "iPhone");
    EXPECT_EQ(meta->screens[0].source, "live");
    // The name with "../" parts is not used as a path; the photo is stored under the numbered
    // screens name.
    EXPECT_EQ(meta->screens[1].file, "screens/002.png");
    EXPECT_EQ(meta->screens[1].window, "Zdjęcie 3");
    const auto dir = Paths::sessions() + u'/' + id;
    // The 4000 by 3000 photo is scaled to 2000 by 1500, and the 30 by 20 one keeps its size.
    EXPECT_EQ(QImageReader(dir + QStringLiteral("/screens/001.png")).size(), QSize(2000, 1500));
    EXPECT_EQ(QImageReader(dir + QStringLiteral("/screens/002.png")).size(), QSize(30, 20));

    ASSERT_TRUE(state->phone.lastReceived);
    EXPECT_TRUE(state->phone.lastReceived->contains(QStringLiteral(" · ")));
    // Each accepted upload asks for attention exactly once.
    EXPECT_EQ(attention.size(), 1);
    EXPECT_TRUE(uploadsFolderEmpty());
}

TEST_F(Upload, PlaceFallsBackToTheInbox) {
    struct Case {
        const char* name;
        QJsonObject place;
        QString projectId;
        std::optional<QString> groupId;
    };
    const QList<Case> cases{
        {"deleted topic", {{"projectId", "gone"}, {"groupId", "g-1"}}, kInboxId, std::nullopt},
        {"group of another topic", {{"projectId", "beta"}, {"groupId", "g-1"}},
            QStringLiteral("beta"), std::nullopt},
        {"no place", {}, kInboxId, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto exchange = PhoneClient::send(
            link->port(), uploadBytes(withCode(test.place), QByteArray(10, 'a'), {}));
        ASSERT_TRUE(exchange.reply);
        const auto meta = storedMeta(exchange.reply->value("id").toString());
        ASSERT_TRUE(meta);
        EXPECT_EQ(meta->projectId, test.projectId);
        EXPECT_EQ(meta->groupId, test.groupId);
    }
}

TEST_F(Upload, RefusedUploadsAreAnsweredAndLeaveNothing) {
    // One past the largest allowed size, given as a double so that it reaches the link as a JSON
    // number.
    const auto huge = double(UploadRequest::kLargest) + 1;
    struct Case {
        const char* name;
        QJsonValue size;
    };
    const QList<Case> cases{
        {"negative", -1},
        {"fraction", 1.5},
        {"beyond the cap", huge},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto header = withCode({{"type", "upload"}, {"size", test.size}});
        // Bytes follow all the same; the reply must survive them.
        const auto exchange = PhoneClient::send(
            link->port(), PhoneClient::frame(header) + QByteArray(300'000, 'z'));
        // The whole reply is compared, so a refused size is answered with just ok false and no
        // error text.
        EXPECT_EQ(exchange.reply, (QJsonObject{{"ok", false}}));
    }
    // No refused upload leaves a session or a temporary file behind.
    EXPECT_TRUE(state->sessions.isEmpty());
    EXPECT_TRUE(uploadsFolderEmpty());
}

TEST_F(Upload, WrongCodeIsAnsweredBeforeTheBytes) {
    // The header sets a code that is not the pairing code, in place of going through withCode.
    auto header = QJsonObject{{"type", "upload"}, {"code", "999999"}, {"size", 300'000}};
    const auto exchange
        = PhoneClient::send(link->port(), PhoneClient::frame(header) + QByteArray(300'000, 'z'));
    // The reply arrives although 300,000 bytes follow the header, so the code is checked before
    // the body is read.
    EXPECT_EQ(exchange.reply,
        (QJsonObject{{"ok", false}, {"error", QStringLiteral("Zły kod parowania")}}));
}

TEST_F(Upload, RecordingCutShortMakesNothing) {
    auto bytes = uploadBytes(withCode({}), QByteArray(50'000, 'a'), {});
    // The last 10,000 bytes of the recording are cut off, so the link never receives the full size
    // that the header promises.
    bytes.chop(10'000);
    const auto exchange = PhoneClient::send(link->port(), bytes, 500);
    // The client half-closes only when it goes; the link then drops the upload.
    EXPECT_FALSE(exchange.reply);
    // The partial file is removed only after the link drops the upload, so the check waits up to
    // five seconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return uploadsFolderEmpty(); }, 5000));
    EXPECT_TRUE(state->sessions.isEmpty());
}

TEST_F(Upload, EmptyRecordingWithUnnamedPhotos) {
    const auto photo = encoded(8, 8, "JPG");
    const auto exchange = PhoneClient::send(link->port(),
        uploadBytes(
            withCode({{"name", "pusta.m4a"}}), {}, {{{}, photo}, {{}, photo}, {{}, photo}}));
    ASSERT_TRUE(exchange.reply);
    const auto meta = storedMeta(exchange.reply->value("id").toString());
    ASSERT_TRUE(meta);
    ASSERT_EQ(meta->screens.size(), 3);
    // Unnamed photos are numbered and labelled by their position, so the third becomes file 003
    // labelled 3.
    EXPECT_EQ(meta->screens[2].file, "screens/003.png");
    EXPECT_EQ(meta->screens[2].window, "Zdjęcie 3");
}

TEST(PhoneUploads, LeftoversAreNeverRemovedThroughALink) {
    const auto outside = TestHome::writeFile(QStringLiteral("mine/list.txt"), "mine");
    QDir().mkpath(Paths::root());
    // The uploads folder is replaced by a link to a directory that holds a file belonging to the
    // user.
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), PhoneUpload::uploadsFolder()));
    PhoneUpload::removeLeftovers();
    EXPECT_EQ(TestHome::readFile(QStringLiteral("mine/list.txt")), "mine");
    // Cleanup removes neither the file behind the link nor the link itself.
    EXPECT_TRUE(QFileInfo(PhoneUpload::uploadsFolder()).isSymLink());
}

} // namespace
