#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>

// The header of an "upload" request: what follows it on the connection and where it goes.
struct UploadRequest {
    struct Attachment {
        QString fileName; // cleaned and numbered
        qint64 size = 0;
        double t = 0; // seconds into the recording
    };

    qint64 size = 0; // bytes of the recording
    QString fileName; // the recording's, cleaned and numbered
    QList<Attachment> attachments;
    QString projectId;
    std::optional<QString> groupId;
    std::optional<double> date; // seconds since 1970
    std::optional<QString> note;
    std::optional<QString> title;

    // Largest upload taken at all, recording and photos together.
    static constexpr qint64 kLargest = 8ll * 1024 * 1024 * 1024;

    // Nothing when a size is a number that is not whole, negative or too large.
    static std::optional<UploadRequest> from(const QJsonObject& request);
    // Bytes the request says follow it, for dropping after a refusal; at most kLargest.
    static qint64 announcedBytes(const QJsonObject& request);

    qint64 totalBytes() const;
};
