/*
 * Sends one item folder's prompt, text files and up to 16 screenshots to the server's analysis
 * endpoint and stores what comes back. run checks the stored token and reads the prompt first,
 * then documents and images build the two arrays of the JSON request body; images passes each
 * screenshot through jpeg, so every image goes out as a base64 JPEG. handleReply turns the reply
 * into files and an exit status: result.json first, then the Markdown, each written atomically,
 * with every failure reported as a line on standard error.
 */
#include "processing/cloud_analyzer.h"

#include <cstdio>
#include <expected>

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "library/file_io.h"
#include "processing/server_api.h"

namespace {

// Sent in this order as documents; a file that is missing, unreadable or empty is left out, so the
// array may be shorter or empty.
constexpr const char* textFiles[] = {
    "session.json",
    "transcript.speakers.txt",
    "transcript.srt",
    "context.md",
    "body.txt",
    "text.txt",
    "email.txt",
};
// screenshotNames keeps only the first 16 names after sorting; the rest are never read.
constexpr qsizetype maxScreenshots = 16;
constexpr int maxImageSide = 1568;
constexpr int jpegQuality = 80;

// The line goes out as UTF-8 and is flushed at once, so it is written before any later step.
void printError(const QString& line) {
    const auto bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// toStdString gives UTF-8, the encoding nlohmann::json expects in its strings.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// Each entry is {"name", "text"}, where the name is the bare file name relative to the item
// folder.
nlohmann::json documents(const QDir& dir) {
    auto list = nlohmann::json::array();
    for (const auto* name : textFiles) {
        const auto text = FileIO::readTextInItem(dir.path(), QString::fromLatin1(name));
        if (text && !text->isEmpty())
            list.push_back({{"name", name}, {"text", utf8(*text)}});
    }
    return list;
}

// Hidden files count too; the extension after the last dot is compared in lower case, so "B.PNG"
// is kept and "notes.txt" or a name without a dot is not.
QStringList screenshotNames(const QDir& dir) {
    static const QStringList accepted = {QStringLiteral("png"), QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("heic")};
    QStringList names;
    for (const auto& name : QDir(dir.filePath(QStringLiteral("screens")))
                                .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const auto dot = name.lastIndexOf(u'.');
        if (dot >= 0 && accepted.contains(name.mid(dot + 1).toLower()))
            names.append(name);
    }
    // QString's operator< compares code points, so "B.png" sorts before "a.png" and "s10.png"
    // before "s2.png".
    std::sort(names.begin(), names.end());
    return names.mid(0, maxScreenshots);
}

// JPEG at quality 80, the longest side at most 1568 pixels, transparency on white; else why the
// image cannot be read.
std::expected<QByteArray, QString> jpeg(const QByteArray& file) {
    // setAutoTransform applies the orientation stored in the file, so rotated photos go out
    // upright.
    QBuffer source;
    source.setData(file);
    QImageReader reader(&source);
    reader.setAutoTransform(true);
    // Scaled while it is decoded: a large screenshot read whole would pass the reader's
    // allocation limit (an 8K one takes 133 MB).
    if (const auto size = reader.size();
        size.width() > maxImageSide || size.height() > maxImageSide)
        reader.setScaledSize(size.scaled(maxImageSide, maxImageSide, Qt::KeepAspectRatio));
    // With a scaled size set, a 3840×2160 screenshot decodes straight to 1568×882; an image within
    // 1568 on both sides is decoded as it is.
    QImage image = reader.read();
    if (image.isNull())
        return std::unexpected(reader.errorString());
    // Covers an image that still comes out larger, for instance when the reader could not tell its
    // size before decoding and so no scaled size was set.
    if (image.width() > maxImageSide || image.height() > maxImageSide)
        image = image.scaled(
            maxImageSide, maxImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha channel: the image is painted onto a white RGB32 canvas so transparent
    // pixels become white.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", jpegQuality))
        return std::unexpected(QStringLiteral("nie udało się zapisać JPEG"));
    return bytes;
}

// A screenshot that cannot be read or converted is reported and skipped, so the request may carry
// fewer images than names, or none.
nlohmann::json images(const QDir& dir) {
    auto list = nlohmann::json::array();
    for (const auto& name : screenshotNames(dir)) {
        // Only images that really lie inside the item are sent, never one a link leads out to.
        const auto path = QStringLiteral("screens/") + name;
        const auto file = FileIO::readInItem(dir.path(), path);
        // Both failures, unreadable file and undecodable image, end up as one error, so one branch
        // reports either.
        const auto bytes
            = file ? jpeg(*file) : std::unexpected(QStringLiteral("nie da się odczytać pliku"));
        if (!bytes) {
            printError(QStringLiteral("Pominięto obraz %1: %2\n").arg(path, bytes.error()));
            continue;
        }
        // The name keeps the "screens/" prefix, and the media type is always JPEG because jpeg
        // re-encodes every format.
        list.push_back({{"name", utf8(path)}, {"media_type", "image/jpeg"},
            {"data", bytes->toBase64().toStdString()}});
    }
    return list;
}

// Returns serverFailed at the first failing step: no usable answer, no "result" object,
// result.json not written, or the Markdown not written.
int handleReply(const ServerApi::Reply& reply, const QDir& dir, const QString& outFile) {
    // Parsing without exceptions gives a discarded value for malformed JSON, which is_object
    // rejects, so even a 200 with a broken body counts as a server failure.
    const auto answer = nlohmann::json::parse(reply.body.begin(), reply.body.end(), nullptr, false);
    if (reply.status != 200 || !answer.is_object()) {
        // A status of 0 is read as no HTTP answer at all, so the transport error is shown instead
        // of the body.
        const auto detail = reply.status == 0 ? reply.transportError : reply.bodyText();
        printError(QStringLiteral("Serwer AI: HTTP %1 %2\n").arg(reply.status).arg(detail));
        return CloudAnalyzer::serverFailed;
    }
    const auto result = answer.find("result");
    if (result == answer.end() || !result->is_object()) {
        printError(QStringLiteral("Serwer AI: odpowiedź bez wyniku analizy (\"result\")\n"));
        return CloudAnalyzer::serverFailed;
    }
    // The result is pretty-printed with two-space indentation; the rest of the answer is not
    // stored here.
    const auto resultPath = dir.filePath(QStringLiteral("result.json"));
    if (!FileIO::writeAtomically(resultPath, QByteArray::fromStdString(result->dump(2)))) {
        printError(QStringLiteral("Nie udało się zapisać %1\n").arg(resultPath));
        return CloudAnalyzer::serverFailed;
    }
    // The Markdown is optional: when it is missing, not a string or empty, or outFile is "-",
    // nothing is written and the run still succeeds.
    const auto markdown = answer.find("markdown");
    if (outFile != u"-" && markdown != answer.end() && markdown->is_string()
        && !markdown->get_ref<const std::string&>().empty()) {
        const auto bytes = QByteArray::fromStdString(markdown->get<std::string>());
        if (!FileIO::writeAtomically(outFile, bytes)) {
            printError(QStringLiteral("Nie udało się zapisać %1\n").arg(outFile));
            return CloudAnalyzer::serverFailed;
        }
    }
    return CloudAnalyzer::success;
}

} // namespace

namespace CloudAnalyzer {

// The token is checked before the prompt, so a user who is not signed in gets notSignedIn even
// when the prompt is also missing; an unreadable prompt returns without a line on standard error.
int run(const QString& dir, const QString& promptFile, const QString& outFile) {
    const auto token = ServerApi::storedToken();
    if (!token) {
        printError(QStringLiteral("Brak logowania do konta Vessamoor\n"));
        return notSignedIn;
    }
    const auto prompt = FileIO::readText(promptFile);
    if (!prompt)
        return promptUnreadable;

    const QDir folder(dir);
    const nlohmann::json body = {
        {"instructions", utf8(*prompt)},
        {"documents", documents(folder)},
        {"images", images(folder)},
    };
    const auto request = ServerApi::request(
        ServerApi::endpoint(QStringLiteral("v1/analyze")), ServerApi::aiTimeout, token, true);
    // waitFor turns an event loop until the coroutine finishes, so run blocks for as long as the
    // request takes, up to the AI timeout.
    const auto reply = QCoro::waitFor(ServerApi::send(request, "POST", ServerApi::encode(body)));
    return handleReply(reply, folder, outFile);
}

} // namespace CloudAnalyzer
