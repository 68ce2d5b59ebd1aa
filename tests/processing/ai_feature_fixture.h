#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "appstate/app_state.h"

// The library and the application state the Ask and translation tests work on.
namespace AIFeatureFixture {

inline const QString kSklep = QStringLiteral("sklep");
inline const QString kClaudeItem = QStringLiteral("2024-03-01_120000_sklep");
inline const QString kOffItem = QStringLiteral("2024-03-03_120000_sklep");

// Transcript lines to translate, and the compact JSON they travel as.
inline const QStringList kLines{QStringLiteral("Dzień dobry."), QStringLiteral("Cena: 12 000 zł"),
    QStringLiteral("Do \"jutra\"/wtorku")};
inline const QByteArray kLinesJSON = R"(["Dzień dobry.","Cena: 12 000 zł","Do \"jutra\"/wtorku"])";

// Project "Sklep" (group "Oferty") with two Claude items and one whose AI is off (kOffItem),
// and project "Cichy", whose AI is off, with one item. `aiBackend` picks the route.
void writeLibrary(const QString& aiBackend);
// `count` more Claude items in "Sklep", older than the others.
void writeManyItems(int count);

// A file of kClaudeItem's folder.
QString claudeItemFile(const QString& name);
// The file's bytes, or "(missing)".
QByteArray contents(const QString& path);

// The state, with every shown error kept in `errors`.
struct Session {
    Session();
    std::unique_ptr<AppState> state;
    QStringList errors;
};

// Turns the event loop until the scope's answer has come; false after a minute.
bool waitForAnswer(AppState& state, const Nav& scope);
// Turns the event loop until no translation runs; false after a minute.
bool waitForTranslations(AppState& state);

} // namespace AIFeatureFixture
