#pragma once

#include <expected>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "library/app_config.h"

// One top-level frame or section of a Figma file.
struct FigmaFrame {
    QString id; // the node id as Figma gives it, such as "12:345"
    QString name;
    QString page; // name of the page that holds it
    bool operator==(const FigmaFrame&) const = default;
};

// Why a Figma request gave no answer; description() is what the views show.
struct FigmaError {
    enum class Kind {
        http, // Figma answered with a status other than 200
        noToken, // no token stored; nothing was sent
        badLink, // a pasted link names no file, folder or team
        transport, // no reply: no network, time-out, refused connection
    };
    Kind kind = Kind::http;
    int status = 0; // http: the status code
    QString message; // http: Figma's "err" or "message"; transport: the system's description

    static FigmaError http(int status, const QString& message) {
        return {Kind::http, status, message};
    }
    static FigmaError noToken() { return {Kind::noToken, 0, {}}; }
    static FigmaError badLink() { return {Kind::badLink, 0, {}}; }
    static FigmaError transport(const QString& what) { return {Kind::transport, 0, what}; }

    QString description() const;
    bool operator==(const FigmaError&) const = default;
};

// A task result holds the expected inside a struct: GCC 12 cannot build a
// QCoro::Task<std::expected<…>>.
template <class T> struct FigmaResult { std::expected<T, FigmaError> value; };

// The Figma REST API (v1) with a personal access token. Stateless: every request takes the
// token, and every reply is read leniently, a missing or mistyped key giving a fixed default.
namespace FigmaAPI {

// Keychain accounts of the token and of the connected account's label.
inline const QString tokenAccount = QStringLiteral("figma-token");
inline const QString accountLabelAccount = QStringLiteral("figma-account");
// Settings key of the API root (scheme and host), so tests can point it at a local stand-in.
inline const QString apiRootKey = QStringLiteral("figmaAPI");

// The web page where the user creates a personal access token.
QUrl settingsPage();

// Settings key of the web root (https only) in front of a file's "/design/<key>" page.
inline const QString webRootKey = QStringLiteral("figmaWeb");
// The file's page on the design service's website, with the key as one path segment; absent
// for a blank key or one that is only a dot segment, which would name another page.
std::optional<QUrl> designPage(const QString& fileKey);

QUrl apiRoot();

// What a pasted link points to.
struct LinkTarget {
    enum class Kind { file, project, team };
    Kind kind = Kind::file;
    QString id; // file key, project (folder) id or team id
    bool operator==(const LinkTarget&) const = default;
};

// A file link, else a project link, else a team link; absent for anything else.
std::optional<LinkTarget> target(const QString& link);

struct Folder {
    QString id;
    QString name;
    bool operator==(const Folder&) const = default;
};
struct ProjectFiles {
    QString name;
    QList<FigmaLink> files;
};
struct TeamProjects {
    QString name;
    QList<Folder> projects;
};
struct FileFrames {
    QString name;
    QList<FigmaFrame> frames; // direct children of the pages, in page order then child order
};

// The connected account's label: its e-mail, else its handle, else a generic name.
QCoro::Task<FigmaResult<QString>> me(QString token);
QCoro::Task<FigmaResult<QString>> fileName(QString fileKey, QString token);
QCoro::Task<FigmaResult<ProjectFiles>> projectFiles(QString projectId, QString token);
QCoro::Task<FigmaResult<TeamProjects>> teamProjects(QString teamId, QString token);
QCoro::Task<FigmaResult<FileFrames>> frames(QString fileKey, QString token);
// Node id → URL of its PNG render at scale 1; ids without a render are left out.
QCoro::Task<FigmaResult<QHash<QString, QString>>> renders(
    QString fileKey, QStringList ids, QString token);

// Render images are fetched only over https; plain http only on this machine and only while
// the API root is itself there (a local stand-in). Never file:, qrc:, data: or the like.
bool isAllowedRenderUrl(const QUrl& url);
// The PNG bytes of a render, without the token; absent unless the URL is allowed, the reply
// is 200 and the body is a PNG image.
QCoro::Task<std::optional<QByteArray>> renderImage(QUrl url);

} // namespace FigmaAPI
