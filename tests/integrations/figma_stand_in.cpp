#include "figma_stand_in.h"

#include <QBuffer>
#include <QImage>
#include <QSettings>

#include "integrations/figma_api.h"

namespace {

const QString kImagePrefix = QStringLiteral("/img/");

// Image file name for a node id: "1:3" becomes "1-3.png", keeping the colon out of the URL path.
QString imageName(const QString& nodeId) {
    return QString(nodeId).replace(u':', u'-') + QStringLiteral(".png");
}

} // namespace

FigmaStandIn::FigmaStandIn() {
    // The root is stored as the server's full URL, so API paths such as /v1/files/ are appended to
    // it.
    QSettings().setValue(FigmaAPI::apiRootKey, server.url().toString());
}

FigmaStandIn::~FigmaStandIn() {
    QSettings().remove(FigmaAPI::apiRootKey);
}

// For count 2: ids "1:1" and "1:2" with names "Ekran 1" and "Ekran 2"; a count of 0 or less gives
// an empty page.
FigmaStandIn::Page FigmaStandIn::framesPage(const QString& name, int count) {
    Page page{name, {}};
    for (int n = 1; n <= count; ++n)
        page.children.append({QStringLiteral("1:%1").arg(n), QStringLiteral("Ekran %1").arg(n),
            QStringLiteral("FRAME")});
    return page;
}

void FigmaStandIn::addFile(const QString& key, const QString& name, const QList<Page>& pages) {
    // The document nests pages under children and each page's frames under its own children, two
    // levels deep.
    nlohmann::json document = {{"children", nlohmann::json::array()}};
    QStringList nodeIds;
    for (const auto& page : pages) {
        nlohmann::json children = nlohmann::json::array();
        for (const auto& node : page.children) {
            children.push_back({{"id", node.id.toStdString()}, {"name", node.name.toStdString()},
                {"type", node.type.toStdString()}});
            nodeIds.append(node.id);
        }
        document["children"].push_back({{"name", page.name.toStdString()}, {"children", children}});
    }
    const nlohmann::json file = {{"name", name.toStdString()}, {"document", document}};
    server.route(
        "GET", QStringLiteral("/v1/files/") + key, {200, QByteArray::fromStdString(file.dump())});
    server.route("GET", QStringLiteral("/v1/images/") + key,
        [this, key](const LocalHttpServer::Request& request) -> LocalHttpServer::Response {
            nlohmann::json images = nlohmann::json::object();
            const auto ids
                = request.query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded);
            // The ids parameter is comma separated; every id gets an entry, and one outside the
            // file still gets a URL that no image route serves.
            for (const auto& id : ids.split(u',')) {
                // An override replaces the URL with any JSON value, such as null for a node with
                // no render.
                images[id.toStdString()] = m_renderOverrides.contains(id)
                    ? m_renderOverrides.value(id)
                    : nlohmann::json(imageUrl(key, id).toStdString());
            }
            return {200, QByteArray::fromStdString(nlohmann::json({{"images", images}}).dump())};
        });
    // Only node ids listed in the pages get an image route.
    for (const auto& id : nodeIds)
        server.route("GET", kImagePrefix + key + u'/' + imageName(id),
            [this](const LocalHttpServer::Request&) -> LocalHttpServer::Response {
                // imageColor is read per request, so a test can change it after addFile.
                return {200, png(imageColor), "image/png"};
            });
}

void FigmaStandIn::setRenderUrl(const QString& nodeId, const nlohmann::json& url) {
    m_renderOverrides.insert(nodeId, url);
}

QString FigmaStandIn::imageUrl(const QString& key, const QString& nodeId) const {
    return server.url().toString() + kImagePrefix + key + u'/' + imageName(nodeId);
}

QList<QStringList> FigmaStandIn::renderRequests(const QString& key) const {
    QList<QStringList> batches;
    // One entry per render request in the order received; a request for three ids gives one list
    // of three.
    for (const auto& request : server.requests(QStringLiteral("/v1/images/") + key))
        batches.append(
            request.query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded).split(u','));
    return batches;
}

QList<LocalHttpServer::Request> FigmaStandIn::imageRequests() const {
    QList<LocalHttpServer::Request> images;
    for (const auto& request : server.requests())
        if (request.path.startsWith(kImagePrefix))
            images.append(request);
    return images;
}

QByteArray FigmaStandIn::png(const QColor& color) {
    // A 4 by 3 image in the given colour, encoded as PNG in memory.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
