#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include "support/local_http_server.h"

// Figma's REST API and its render images on 127.0.0.1: the API root setting points here while
// it lives. Files are served with depth 2; renders of listed frames point at PNG images on the
// same server, drawn in `imageColor`.
class FigmaStandIn {
public:
    struct Node {
        QString id;
        QString name;
        QString type = QStringLiteral("FRAME");
    };
    struct Page {
        QString name;
        QList<Node> children;
    };

    FigmaStandIn();
    ~FigmaStandIn();

    // Serves the file under its key: its frames, and renders for every listed node id.
    void addFile(const QString& key, const QString& name, const QList<Page>& pages);
    // A page of `count` frames with ids "1:<n>" named "Ekran <n>", n from 1.
    static Page framesPage(const QString& name, int count);
    // Renders of this node point here instead (null for no render).
    void setRenderUrl(const QString& nodeId, const nlohmann::json& url);

    // The render requests of a file, each as its list of ids.
    QList<QStringList> renderRequests(const QString& key) const;
    // Every request that reached the image paths.
    QList<LocalHttpServer::Request> imageRequests() const;

    static QByteArray png(const QColor& color);

    LocalHttpServer server;
    QColor imageColor = Qt::red;

private:
    QString imageUrl(const QString& key, const QString& nodeId) const;

    QHash<QString, nlohmann::json> m_renderOverrides;
};
