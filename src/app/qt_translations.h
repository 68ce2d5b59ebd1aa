#pragma once

#include <memory>
#include <vector>

#include <QObject>

class AppState;
class QTranslator;

// Qt's own texts (stock dialogs, network errors) in the interface language: while it is
// Polish, Qt's Polish translations of the modules the application uses are installed. Qt
// itself speaks English, so the English interface needs none.
class QtTranslations : public QObject {
    Q_OBJECT
public:
    explicit QtTranslations(QObject* parent = nullptr);
    ~QtTranslations() override;

    // Matches the interface language now and after every change of the configuration.
    void follow(AppState& state);
    // Installs or removes the translations to match the interface language.
    void apply();

    bool installed() const { return !m_installed.empty(); }

private:
    void remove();

    std::vector<std::unique_ptr<QTranslator>> m_installed;
};
