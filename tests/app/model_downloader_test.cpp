/*
 * Exercises ModelDownloader against a local HTTPS file server, and checks
 * ModelDownloader::isInstalled. Before each test the fixture writes the model's address, size and
 * SHA-1 into QSettings, where the downloader looks for them. A test routes the server, calls
 * start() with a destination and waits until running() turns false. It then reads error(),
 * progress(), the destination file and the models folder: a failure must leave any older model in
 * place, with no temporary file beside it. The interface is Polish for every test, so error texts
 * are compared as Polish prefixes.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "app/model_downloader.h"
#include "https_file_server.h"
#include "library/app_config.h"
#include "support/interface_language.h"
#include "support/local_http_server.h"
#include "support/test_home.h"

namespace {

// 1.5 MB that differ along their whole length, so a cut or a stray byte changes the digest.
QByteArray modelBytes(char seed) {
    // Each byte mixes its index with the seed, and the i >> 9 term changes every 512 bytes, so
    // blocks do not repeat. For example, with seed 1, i = 0 gives 1, while i = 512 gives 3585 ^ 1
    // = 3584, truncated to 0, even though i * 7 + seed is the same modulo 256 for both. Another
    // seed gives a body of the same size with a different digest.
    QByteArray bytes(1'500'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + seed) ^ (i >> 9));
    return bytes;
}

// Members are built in declaration order, so the Polish language and the server exist before SetUp
// writes the server's address. The server, declared last, is torn down first.
class ModelDownload : public ::testing::Test {
protected:
    void SetUp() override { expect(body); }

    // The settings name this model as the one to download.
    void expect(const QByteArray& model, const QString& path = QStringLiteral("/model.bin")) {
        // All three keys are overwritten, so a test that changed only the address for one case can
        // restore it by calling this again.
        QSettings settings;
        settings.setValue(ModelSource::urlKey, server.url(path).toString());
        settings.setValue(ModelSource::sizeKey, model.size());
        // The digest is stored as hex text; a body of the right size but other bytes must fail
        // against it.
        settings.setValue(ModelSource::sha1Key,
            QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex());
    }

    // Returns false when the download is still running after 20 seconds, which callers turn into a
    // failed assertion.
    bool runToEnd(ModelDownloader& downloader, const QString& path) {
        downloader.start(path);
        return QTest::qWaitFor([&] { return !downloader.running(); }, 20000);
    }

    // Everything in the destination's folder, to see that no temporary file stays behind.
    static QStringList folder() {
        // Hidden files are listed too, so a dot-named partial file left behind would break the
        // comparison.
        return QDir(TestHome::path() + QStringLiteral("/Vessamoor/models"))
            .entryList(QDir::Files | QDir::Hidden);
    }

    const InterfaceLanguage polish{"pl"};
    const QByteArray body = modelBytes(1);
    // Lies in the folder that folder() lists, so that listing shows what a download leaves next to
    // it.
    const QString destination
        = TestHome::path() + QStringLiteral("/Vessamoor/models/ggml-large-v3-turbo.bin");
    HttpsFileServer server;
};

TEST_F(ModelDownload, StreamsIntoANewFolderWithRisingProgress) {
    server.route(QStringLiteral("/model.bin"), {200, body});
    ModelDownloader downloader;
    QList<double> seen;
    QObject::connect(
        &downloader, &ModelDownloader::changed, [&] { seen.append(downloader.progress()); });

    // start() returns before the transfer ends, which is why running() can be checked straight
    // away.
    downloader.start(destination);
    EXPECT_TRUE(downloader.running());
    EXPECT_EQ(downloader.destination(), destination);
    // A second start while the first runs changes nothing.
    downloader.start(TestHome::path() + QStringLiteral("/elsewhere.bin"));
    EXPECT_EQ(downloader.destination(), destination);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !downloader.running(); }, 20000));

    EXPECT_EQ(downloader.error(), std::nullopt);
    EXPECT_EQ(downloader.progress(), 1.0);
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/models/ggml-large-v3-turbo.bin")), body);
    EXPECT_EQ(folder(), QStringList{QStringLiteral("ggml-large-v3-turbo.bin")});
    EXPECT_FALSE(QFile::exists(TestHome::path() + QStringLiteral("/elsewhere.bin")));
    // A single hit on the route shows that the ignored second start made no request of its own.
    EXPECT_EQ(server.hits(QStringLiteral("/model.bin")), 1);
    // Each value seen with changed is no smaller than the one before it.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double p) { return p > 0 && p < 1; }))
        << "progress between the start and the end";
}

TEST_F(ModelDownload, UnknownSizeShowsNoProgressUntilTheEnd) {
    server.route(
        QStringLiteral("/model.bin"), {200, body, HttpsFileServer::Delivery::unknownLength});
    ModelDownloader downloader;
    QList<double> seen;
    QObject::connect(
        &downloader, &ModelDownloader::changed, [&] { seen.append(downloader.progress()); });
    ASSERT_TRUE(runToEnd(downloader, destination));

    EXPECT_EQ(downloader.error(), std::nullopt);
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/models/ggml-large-v3-turbo.bin")), body);
    EXPECT_EQ(seen.last(), 1.0);
    seen.removeLast();
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](double p) { return p == 0; }));
}

TEST_F(ModelDownload, ReplacesAnOlderModelAndFollowsHttpsRedirects) {
    // A small file already at the destination must be replaced, leaving only the new model in the
    // folder.
    TestHome::writeFile(QStringLiteral("Vessamoor/models/ggml-large-v3-turbo.bin"), "old model");
    // The first route answers 302, pointing to a second path on the same HTTPS server, which the
    // downloader must follow.
    server.route(QStringLiteral("/model.bin"),
        {302, {}, HttpsFileServer::Delivery::whole, server.url("/cdn/model.bin").toEncoded()});
    server.route(QStringLiteral("/cdn/model.bin"), {200, body});
    ModelDownloader downloader;
    ASSERT_TRUE(runToEnd(downloader, destination));

    EXPECT_EQ(downloader.error(), std::nullopt);
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/models/ggml-large-v3-turbo.bin")), body);
    EXPECT_EQ(folder(), QStringList{QStringLiteral("ggml-large-v3-turbo.bin")});
}

TEST_F(ModelDownload, AFailureLeavesTheOldModelAndNoTemporaryFile) {
    LocalHttpServer plain;
    plain.route("GET", QStringLiteral("/model.bin"), {200, body, "application/octet-stream"});
    // Same length as body, so only the checksum can reject it.
    const auto wrongBytes = modelBytes(2);

    const struct {
        const char* name;
        HttpsFileServer::Route route;
        QString url; // instead of the server's "/model.bin"
        // Matched as a prefix of the reported error. A null value checks only that some error is
        // reported, as for the dropped connection, whose wording is not compared.
        const char* error;
    } cases[] = {
        {"not found", {404, "no such file"}, {}, "HTTP 404"},
        {"server error", {500, {}}, {}, "HTTP 500"},
        {"cut off", {200, body, HttpsFileServer::Delivery::dropHalfway}, {}, nullptr},
        {"shorter than expected", {200, body.left(1000)}, {},
            "Plik ma 1000 bajtów zamiast 1500000."},
        {"longer, size unknown", {200, body + "x", HttpsFileServer::Delivery::unknownLength}, {},
            "Plik jest większy niż oczekiwane 1500000 bajtów."},
        {"other bytes", {200, wrongBytes}, {}, "Suma kontrolna pobranego pliku się nie zgadza."},
        {"redirect to http",
            {302, {}, HttpsFileServer::Delivery::whole, plain.url().toEncoded() + "/model.bin"}, {},
            "Serwer przekierował pobieranie na adres bez https"},
        {"plain http address", {}, plain.url().toString() + QStringLiteral("/model.bin"),
            "Adres modelu musi zaczynać się od https://."},
    };
    // Each case starts from an older model at the destination and a replaced route. The fixture's
    // settings still hold the size and digest of body.
    for (const auto& c : cases) {
        TestHome::writeFile(
            QStringLiteral("Vessamoor/models/ggml-large-v3-turbo.bin"), "old model");
        server.route(QStringLiteral("/model.bin"), c.route);
        // An empty url keeps the server's address; the plain-http case points the settings at the
        // plain server instead.
        if (!c.url.isEmpty())
            QSettings().setValue(ModelSource::urlKey, c.url);
        ModelDownloader downloader;
        ASSERT_TRUE(runToEnd(downloader, destination)) << c.name;

        ASSERT_TRUE(downloader.error()) << c.name;
        if (c.error) {
            // A prefix test lets a message carry more text after the checked part, as the redirect
            // message may.
            EXPECT_TRUE(downloader.error()->startsWith(QString::fromUtf8(c.error)))
                << c.name << ": " << downloader.error()->toStdString();
        }
        EXPECT_FALSE(downloader.running());
        EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/models/ggml-large-v3-turbo.bin")),
            "old model")
            << c.name;
        EXPECT_EQ(folder(), QStringList{QStringLiteral("ggml-large-v3-turbo.bin")}) << c.name;
        // Restores the address that the plain-http case overwrote, for any case after it.
        expect(body);
    }
    // Neither the redirect to the plain server nor the plain address may reach it.
    EXPECT_TRUE(plain.requests().isEmpty()) << "nothing is fetched over plain http";
}

TEST_F(ModelDownload, ASilentServerTimesOutAndARetryStartsClean) {
    server.route(
        QStringLiteral("/model.bin"), {200, body, HttpsFileServer::Delivery::stallHalfway});
    const auto before = folder();
    // The limit shortens only once the first half is in, so no pause of a busy machine can cut
    // the transfer early; the server then stays silent for good.
    ModelDownloader downloader(std::chrono::minutes(10));
    downloader.start(destination);
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloader.progress() > 0.0; }, 60000));
    downloader.setIdleTimeout(std::chrono::milliseconds(700));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !downloader.running(); }, 60000));
    ASSERT_TRUE(downloader.error());
    // The 700 ms limit is reported in seconds with one decimal place, 0.7.
    EXPECT_EQ(*downloader.error(), QStringLiteral("Serwer nie przysłał danych przez 0.7 s."));
    EXPECT_GT(downloader.progress(), 0.0) << "the progress of the cut transfer stays";
    // The folder looks as it did before the start, so the cut transfer left no partial file.
    EXPECT_EQ(folder(), before);

    server.route(QStringLiteral("/model.bin"), {200, body});
    // Restores the long limit so the retry cannot hit the short one.
    downloader.setIdleTimeout(std::chrono::minutes(10));
    QSignalSpy changes(&downloader, &ModelDownloader::changed);
    downloader.start(destination);
    // start() clears the error and the progress before it returns, and announces this with at
    // least one changed signal.
    EXPECT_EQ(downloader.error(), std::nullopt);
    EXPECT_EQ(downloader.progress(), 0.0);
    EXPECT_GE(changes.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !downloader.running(); }, 60000));
    EXPECT_EQ(downloader.error(), std::nullopt);
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/models/ggml-large-v3-turbo.bin")), body);
}

// A file counts as installed only when it is larger than 100,000,000 bytes: exactly that size is
// refused, and one byte more is accepted.
TEST(ModelInstalled, CountsOnlyAPlausiblyLargeFile) {
    const struct {
        const char* name;
        const char* configured;
        qint64 size; // -1: no file
        bool installed;
    } cases[] = {
        {"missing", "~/models/a.bin", -1, false},
        {"exactly the limit", "~/models/b.bin", 100'000'000, false},
        {"one byte more", "~/models/c.bin", 100'000'001, true},
        {"absolute path", "HOME/models/d.bin", 1'624'555'275, true},
        {"a folder", "~/models", -1, false},
    };
    // The cases depend on their order: "a folder" names the models folder that earlier cases
    // created, so that path is an existing directory and not a file.
    for (const auto& c : cases) {
        auto path = QString::fromUtf8(c.configured);
        path.replace(QStringLiteral("~"), TestHome::path())
            .replace(QStringLiteral("HOME"), TestHome::path());
        if (c.size >= 0) {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Resizing an empty file gives that length without writing the bytes.
            ASSERT_TRUE(file.resize(c.size)) << "a sparse file of that size";
        }
        AppConfig config = AppConfig::defaultDocument();
        config.whisperModel
            = QString::fromUtf8(c.configured).replace(QStringLiteral("HOME"), TestHome::path());
        EXPECT_EQ(ModelDownloader::isInstalled(config), c.installed) << c.name;
    }
}

} // namespace
