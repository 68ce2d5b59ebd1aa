/*
 * Reads the model's address, size and SHA-1 from QSettings, falling back to the published value
 * for each key left unset; the SHA-1 is trimmed and lower-cased, so a value entered with spaces or
 * capitals still matches a lower-case hex digest.
 */
#include "processing/model_source.h"

#include <QSettings>

namespace {

const QString kPublishedUrl = QStringLiteral(
    "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-large-v3-turbo.bin");
constexpr qint64 kPublishedSize = 1'624'555'275;
const QByteArray kPublishedSha1 = QByteArrayLiteral("4af2b29d7ec73d781377bfd1758ca957a807e941");

} // namespace

ModelSource ModelSource::fromSettings() {
    const QSettings settings;
    return {QUrl(settings.value(urlKey, kPublishedUrl).toString()),
        settings.value(sizeKey, kPublishedSize).toLongLong(),
        settings.value(sha1Key, kPublishedSha1).toByteArray().trimmed().toLower()};
}
