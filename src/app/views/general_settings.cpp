/*
 * Builds the processing settings page and keeps it in step with AppState's configuration.
 * content() makes the controls once, section by section, each wired to write its own change
 * through AppState::updateConfig; refresh() reads the configuration back into every control and
 * runs at construction, on each configChanged and on each show. Every control writes from a signal
 * that user input alone emits (activated, textEdited, clicked, idClicked), so refresh() setting
 * controls from code writes nothing back. Unset optional values are shown with the default
 * refresh() passes to value_or.
 */
#include "app/views/general_settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "library/paths.h"
#include "look/drop_down.h"
#include "look/file_panel.h"
#include "look/form_group.h"
#include "look/ghost_button.h"
#include "look/path_label.h"
#include "look/plain_text.h"
#include "look/text_field.h"
#include "look/theme.h"
#include "processing/claude_code.h"

namespace {

// An empty text stands for unset.
std::optional<QString> unlessEmpty(const QString& text) {
    // Example: "" gives nullopt, "en" gives "en".
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

QLabel* caption(const QString& text) {
    return plainLabel(text, Theme::text(12), Theme::inkSoft(), true);
}

// Each item's data holds the stored value and its text only the title; showChoice() looks items up
// by that data.
QComboBox* picker(const QList<std::pair<QString, QString>>& titlesAndValues) {
    auto* combo = new DropDown;
    for (const auto& [title, value] : titlesAndValues)
        combo->addItem(title, value);
    return combo;
}

// Shows the stored value's choice; a value with no choice shows none.
void showChoice(QComboBox* combo, const QString& value) {
    // findData() gives -1 when no item holds the value, and index -1 leaves the picker with
    // nothing selected.
    combo->setCurrentIndex(combo->findData(value));
}

QCheckBox* toggle(const QString& title) {
    auto* box = new QCheckBox(title);
    box->setFont(Theme::text(14));
    return box;
}

} // namespace

GeneralSettings::GeneralSettings(AppState& state, QWidget* parent)
    : SettingsPage(L("Przetwarzanie"), QStringLiteral("gearshape"), parent)
    , m_state(state) {
    // content() has to run before refresh(), which dereferences every control pointer it sets.
    setScrollingContent(content());

    // Any configuration change, including one written by this page's own controls, runs refresh()
    // again.
    connect(&m_state, &AppState::configChanged, this, &GeneralSettings::refresh);
    refresh();
}

QWidget* GeneralSettings::content() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(6);
    // Adds 14 px above each section except the first, whose layout is still empty when it is
    // added.
    const auto section = [&](const QString& title) {
        if (column->count() > 0)
            column->addSpacing(14);
        column->addWidget(sectionTitle(title));
        auto* group = new FormGroup;
        column->addWidget(group);
        return group;
    };
    const auto write
        = [this](const std::function<void(AppConfig&)>& change) { m_state.updateConfig(change); };

    auto* language = section(L("Język"));
    // The automatic item's value is empty, so choosing it stores nullopt through unlessEmpty();
    // refresh() maps nullopt back to "" to select it again.
    m_uiLanguage = picker({{L("Automatycznie (język systemu)"), QString()},
        {QStringLiteral("English"), QStringLiteral("en")},
        {QStringLiteral("Polski"), QStringLiteral("pl")}});
    connect(m_uiLanguage, &QComboBox::activated, this, [this, write](int index) {
        const auto value = m_uiLanguage->itemData(index).toString();
        write([&](AppConfig& c) { c.uiLanguage = unlessEmpty(value); });
    });
    language->addRow(FormGroup::controlRow(L("Język"), m_uiLanguage));
    language->addRow(caption(L("Interfejs oraz podsumowania i zadania od AI. Transkrypcja zawsze "
                               "zostaje w oryginalnym języku nagrania.")));

    auto* engine = section(L("Silnik AI"));
    m_backend = picker({{L("Automatycznie"), QStringLiteral("auto")},
        {L("Moje Claude Code (np. plan Max)"), QStringLiteral("claude")},
        {L("Serwer Vessamoor"), QStringLiteral("cloud")}});
    connect(m_backend, &QComboBox::activated, this, [this, write](int index) {
        const auto value = m_backend->itemData(index).toString();
        write([&](AppConfig& c) {
            // "auto" is stored as no value at all; refresh() turns nullopt back into "auto" to
            // show that item.
            c.aiBackend = value == u"auto" ? std::nullopt : std::optional(value);
        });
    });
    engine->addRow(FormGroup::controlRow(L("Analiza AI przez"), m_backend));
    // Left empty here; refresh() fills it through backendCaption().
    m_backendCaption = caption(QString());
    engine->addRow(m_backendCaption);

    auto* transcription = section(L("Transkrypcja (Whisper, lokalnie)"));
    auto* model = new QWidget;
    auto* modelLayout = new QHBoxLayout(model);
    modelLayout->setContentsMargins(0, 0, 0, 0);
    m_model = new PathLabel;
    modelLayout->addWidget(m_model, 1);
    modelLayout->addWidget(
        new GhostButton(L("Wybierz…"), QString(), false, [this] { pickModel(); }));
    transcription->addRow(FormGroup::controlRow(QStringLiteral("Model"), model));
    m_language = roundedTextField(QStringLiteral("auto"));
    connect(m_language, &QLineEdit::textEdited, this,
        [write](const QString& text) { write([&](AppConfig& c) { c.language = text; }); });
    transcription->addRow(FormGroup::controlRow(L("Język"), m_language));
    transcription->addRow(caption(L("„auto” = Whisper sam rozpoznaje język (polski, angielski…). "
                                    "Kod języka (np. „pl”) wymusza jeden język.")));
    transcription->addRow(
        caption(L("Dla polskiego polecany model ggml-large-v3-turbo.bin (patrz README).")));

    auto* analysis = section(L("Analiza AI (domyślnie dla wszystkich tematów)"));
    auto* modes = new QWidget;
    auto* modesLayout = new QVBoxLayout(modes);
    modesLayout->setContentsMargins(0, 0, 0, 0);
    m_mode = new QButtonGroup(this);
    const std::pair<AIMode, QString> choices[] = {
        {AIMode::off, L("Wyłączona — tylko transkrypcja, nic nie opuszcza komputera")},
        {AIMode::local, L("Lokalna — model AI na komputerze (wkrótce)")},
        {AIMode::claude, L("Claude — analiza w chmurze")},
    };
    for (const auto& [mode, title] : choices) {
        auto* radio = new QRadioButton(title);
        radio->setFont(Theme::text(14));
        // The local mode stays in the group, so refresh() can still check it, but the user cannot
        // click it.
        radio->setEnabled(mode != AIMode::local);
        // Ids are the enum values cast to int: idClicked's id casts straight back to AIMode, and
        // modeButton() looks buttons up by the same cast.
        m_mode->addButton(radio, static_cast<int>(mode));
        modesLayout->addWidget(radio);
    }
    connect(m_mode, &QButtonGroup::idClicked, this,
        [write](int id) { write([id](AppConfig& c) { c.aiMode = static_cast<AIMode>(id); }); });
    auto* modeRow = FormGroup::controlRow(L("Tryb"), modes);
    analysis->addRow(modeRow);
    analysis->addRow(caption(L("Transkrypcja zawsze działa lokalnie. Każdy temat może mieć własne "
                               "ustawienie (prawy klik → Edytuj temat).")));

    auto* recording = section(L("Nagrywanie"));
    auto* askToRecordCalls = toggle(L("Pytaj „Nagrywać?”, gdy zaczyna się rozmowa"));
    // clicked, unlike toggled, is not emitted by setChecked(), so refresh() never writes this
    // value back.
    connect(askToRecordCalls, &QCheckBox::clicked, this,
        [write](bool on) { write([on](AppConfig& c) { c.askToRecordCalls = on; }); });
    m_askToRecordCalls = askToRecordCalls;
    recording->addRow(askToRecordCalls);
    recording->addRow(caption(L("Telefon odebrany na komputerze, FaceTime, Teams, Zoom, Meet, "
                                "WhatsApp, Slack. Po rozłączeniu nagranie kończy się samo.")));
    auto* recordSystemAudio = toggle(L("Nagrywaj też dźwięk komputera (druga strona rozmowy)"));
    connect(recordSystemAudio, &QCheckBox::clicked, this,
        [write](bool on) { write([on](AppConfig& c) { c.recordSystemAudio = on; }); });
    m_recordSystemAudio = recordSystemAudio;
    recording->addRow(recordSystemAudio);
    recording->addRow(
        caption(L("Łapie rozmowę odebraną na komputerze z iPhone'a, Teams, Meet, WhatsApp. Wymaga "
                  "działającego serwera dźwięku (PulseAudio lub PipeWire).")));

    auto* claude = section(QStringLiteral("Claude"));
    m_claudeModel = roundedTextField(L("domyślny (np. sonnet, opus)"));
    connect(m_claudeModel, &QLineEdit::textEdited, this, [write](const QString& text) {
        // An emptied field clears the setting, leaving Claude Code's own default model.
        write([&](AppConfig& c) { c.claudeModel = unlessEmpty(text); });
    });
    claude->addRow(FormGroup::controlRow(L("Model Claude Code"), m_claudeModel));
    auto* autoAnalyze = toggle(L("Analizuj automatycznie po dodaniu materiału"));
    connect(autoAnalyze, &QCheckBox::clicked, this,
        [write](bool on) { write([on](AppConfig& c) { c.autoAnalyze = on; }); });
    m_autoAnalyze = autoAnalyze;
    claude->addRow(autoAnalyze);
    claude->addRow(caption(L("Wyłączone: transkrypcja działa sama, a Claude uruchamia się dopiero "
                             "po kliknięciu „Analizuj”.")));

    auto* shortcuts = section(L("Skróty klawiszowe (działają w każdej aplikacji)"));
    // The shortcuts are shown as plain labels; nothing here changes them.
    const auto shortcut
        = [](const QString& keys) { return plainLabel(keys, Theme::text(14), Theme::inkSoft()); };
    shortcuts->addRow(FormGroup::labelledRow(
        L("Nowa notatka / zakończ"), shortcut(QStringLiteral("Ctrl+Alt+N"))));
    shortcuts->addRow(FormGroup::labelledRow(
        L("Zrzut okna pod kursorem"), shortcut(QStringLiteral("Ctrl+Alt+S"))));

    // Keeps the sections at the top when the page is taller than its content.
    column->addStretch();
    return page;
}

QAbstractButton* GeneralSettings::modeButton(AIMode mode) const {
    return m_mode->button(static_cast<int>(mode));
}

QString GeneralSettings::backendCaption(const std::optional<QString>& claudeCode) {
    // Without a path the caption is one line; with one a second line names the file found.
    if (!claudeCode)
        return L("Nie wykryto Claude Code — analiza idzie przez serwer Vessamoor (limit dzienny w "
                 "Twoim planie).");
    return L("Wykryto Claude Code — „Automatycznie” używa Twojego konta Claude (bez limitów "
             "Vessamoor).")
        + u'\n' + L(QStringLiteral("Używany plik: {}"), {*claudeCode});
}

void GeneralSettings::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    refresh(); // the tool may have been installed since the page was last shown
}

void GeneralSettings::refresh() {
    const auto& config = m_state.config;
    showChoice(m_uiLanguage, config.uiLanguage.value_or(QString()));
    showChoice(m_backend, config.aiBackend.value_or(QStringLiteral("auto")));
    // Rebuilt from a new lookup of the executable on each refresh, which is what makes the refresh
    // on show pick up a tool installed meanwhile.
    m_backendCaption->setText(backendCaption(ClaudeCode::executable()));
    m_model->setText(config.whisperModel, Theme::ink());
    showStoredText(m_language, config.language);
    // An unset mode checks the Claude radio; the group is exclusive by default, so checking one
    // unchecks the others.
    modeButton(config.aiMode.value_or(AIMode::claude))->setChecked(true);
    m_askToRecordCalls->setChecked(config.askToRecordCalls.value_or(true));
    m_recordSystemAudio->setChecked(config.recordSystemAudio.value_or(true));
    showStoredText(m_claudeModel, config.claudeModel.value_or(QString()));
    m_autoAnalyze->setChecked(config.autoAnalyze.value_or(true));
}

void GeneralSettings::storeModel(const QString& pickedFile) {
    // Example: "/home/user/whisper-models/x.bin" is stored as "~/whisper-models/x.bin".
    const auto model = Paths::withTildeHome(pickedFile);
    m_state.updateConfig([&](AppConfig& c) { c.whisperModel = model; });
}

void GeneralSettings::pickModel() {
    // Starts in ~/whisper-models; a cancelled panel returns an empty path and nothing is stored.
    const auto file = FilePanel::chooseFile(this, L("Wybierz plik modelu Whisper (.bin)"),
        QDir::homePath() + QStringLiteral("/whisper-models"));
    if (!file.isEmpty())
        storeModel(file);
}
