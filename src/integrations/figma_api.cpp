#include "integrations/figma_api.h"

#include <QStringList>

namespace FigmaAPI {

std::optional<QString> fileKey(const QString& link) {
    static const QStringList markers{QStringLiteral("file"), QStringLiteral("design"),
        QStringLiteral("proto"), QStringLiteral("board")};
    const auto components = link.split(u'/');
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (!markers.contains(components[i]))
            continue;
        if (i + 1 >= components.size())
            return std::nullopt;
        const auto key = components[i + 1].section(u'?', 0, 0);
        if (key.isEmpty())
            return std::nullopt;
        return key;
    }
    return std::nullopt;
}

} // namespace FigmaAPI
