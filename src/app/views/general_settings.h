#pragma once

#include <optional>

#include "library/app_config.h"
#include "look/settings_page.h"

class AppState;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class PathLabel;

// The processing tab: interface language, AI backend, transcription model and language, the
// default AI mode, the recording switches, the Claude Code model, automatic analysis, and the
// global shortcuts (read-only). Every control writes into the configuration as it changes;
// an unset value is shown with its default and written only when the user picks something.
class GeneralSettings : public SettingsPage {
    Q_OBJECT
public:
    explicit GeneralSettings(AppState& state, QWidget* parent = nullptr);

    // Stores a file chosen in the model panel, home folder as "~".
    void storeModel(const QString& pickedFile);
    // The caption below the backend picker for whether Claude Code was found.
    // Whether Claude Code was found, and where.
    static QString backendCaption(const std::optional<QString>& claudeCode);

    // For tests: the controls.
    QComboBox* languagePicker() const { return m_uiLanguage; }
    QComboBox* backendPicker() const { return m_backend; }
    QLabel* backendCaptionText() const { return m_backendCaption; }
    PathLabel* modelText() const { return m_model; }
    QLineEdit* transcriptionLanguageField() const { return m_language; }
    QAbstractButton* modeButton(AIMode mode) const;
    QAbstractButton* askToRecordCallsToggle() const { return m_askToRecordCalls; }
    QAbstractButton* recordSystemAudioToggle() const { return m_recordSystemAudio; }
    QLineEdit* claudeModelField() const { return m_claudeModel; }
    QAbstractButton* autoAnalyzeToggle() const { return m_autoAnalyze; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void pickModel();
    QWidget* content();

    AppState& m_state;
    QComboBox* m_uiLanguage;
    QComboBox* m_backend;
    QLabel* m_backendCaption;
    PathLabel* m_model;
    QLineEdit* m_language;
    QButtonGroup* m_mode;
    QAbstractButton* m_askToRecordCalls;
    QAbstractButton* m_recordSystemAudio;
    QLineEdit* m_claudeModel;
    QAbstractButton* m_autoAnalyze;
};
