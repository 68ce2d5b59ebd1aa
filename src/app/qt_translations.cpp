#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "appstate/app_state.h"
#include "library/localization.h"

namespace {

// The catalogues of the Qt modules whose texts reach the user: Core, Gui, Widgets, Network,
// DBus and PrintSupport are in qtbase.
const char* const kCatalogues[] = {"qtbase", "qtmultimedia"};

} // namespace

QtTranslations::QtTranslations(QObject* parent)
    : QObject(parent) {
}

QtTranslations::~QtTranslations() {
    remove();
}

void QtTranslations::follow(AppState& state) {
    apply();
    connect(&state, &AppState::configChanged, this, &QtTranslations::apply);
}

void QtTranslations::apply() {
    const bool polish = UILang::isPolish();
    if (polish == installed())
        return;
    remove();
    if (!polish)
        return;
    const auto folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const auto* catalogue : kCatalogues) {
        auto translator = std::make_unique<QTranslator>();
        // A missing catalogue (the translations package not installed) leaves Qt in English.
        if (!translator->load(QLocale(QLocale::Polish), QString::fromLatin1(catalogue),
                QStringLiteral("_"), folder))
            continue;
        QCoreApplication::installTranslator(translator.get());
        m_installed.push_back(std::move(translator));
    }
}

void QtTranslations::remove() {
    for (const auto& translator : m_installed)
        QCoreApplication::removeTranslator(translator.get());
    m_installed.clear();
}
