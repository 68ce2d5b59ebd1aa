#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where the speech-recognition model comes from and what it must be: settings, whose defaults
// are the published address, size and SHA-1 of "ggml-large-v3-turbo.bin". The download fetches
// it from there; the processing script names it when the model is missing.
struct ModelSource {
    QUrl url;
    qint64 size = 0;
    QByteArray sha1; // hexadecimal, lower case

    static inline const QString urlKey = QStringLiteral("modelURL");
    static inline const QString sizeKey = QStringLiteral("modelSize");
    static inline const QString sha1Key = QStringLiteral("modelSHA1");

    static ModelSource fromSettings();
};
