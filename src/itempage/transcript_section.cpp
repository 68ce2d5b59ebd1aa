/*
 * Builds the item page's transcript section: a header holding the title, the language menu button
 * and a translating spinner, above one TranscriptRows widget that paints every line. refreshRows
 * rebuilds the whole row list from m_lines, m_starts, the shown translation and the speakers, and
 * refreshHeader sets the menu title and spinner. Both read m_memory.viewLang, which lives in the
 * page's PageMemory so the chosen language survives a rebuild of the section. Speakers come from
 * the folder or are computed on BackgroundPool. Playback signals drive follow, which animates the
 * enclosing scroll area so the followed line sits mid-viewport.
 */
#include "itempage/transcript_section.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent>

#include "appstate/app_state.h"
#include "itempage/audio_player_model.h"
#include "itempage/item_page_values.h"
#include "itempage/page_memory.h"
#include "itempage/speaker_name.h"
#include "itempage/transcript_lines.h"
#include "itempage/transcript_rows.h"
#include "library/background_pool.h"
#include "library/localization.h"
#include "library/transcript_editor.h"
#include "library/when_finished.h"
#include "look/menu_button.h"
#include "look/plain_text.h"
#include "look/spinner.h"
#include "look/theme.h"

namespace {

// The translation targets offered in the menu; the spoken language is left out of it.
const QStringList kLanguages = {"pl", "en", "de", "uk"};

// Off the GUI thread: the speakers of the two tracks, keeping the names the user gave, saved
// into the folder even when the page has gone meanwhile.
std::optional<Speakers> computeSpeakers(
    const QString& dir, const QList<std::optional<double>>& starts) {
    // No computed speakers means none at all; stored names are laid over the fresh segments, so
    // who speaks where comes from this computation.
    auto speakers = Speakers::compute(dir, starts);
    if (!speakers)
        return std::nullopt;
    if (const auto stored = Speakers::load(dir))
        speakers->names = stored->names;
    // Shown all the same when they cannot be kept.
    (void)speakers->save(dir);
    return speakers;
}

} // namespace

TranscriptSection* TranscriptSection::make(AppState& state, AudioPlayerModel& audio,
    const SessionItem& item, QList<NoteResult::Line> lines, QWidget* page) {
    // An empty transcript gives no section, so the page adds nothing.
    if (lines.isEmpty())
        return nullptr;
    return new TranscriptSection(state, audio, item, std::move(lines), page);
}

// m_starts is built from m_lines in the initializer list, which works only because m_lines is
// declared before m_starts in the class.
TranscriptSection::TranscriptSection(AppState& state, AudioPlayerModel& audio,
    const SessionItem& item, QList<NoteResult::Line> lines, QWidget* page)
    : m_state(state)
    , m_audio(audio)
    , m_item(item)
    , m_memory(PageMemory::of(page))
    , m_lines(std::move(lines))
    , m_starts(TranscriptLines::starts(m_lines))
    , m_languages(new MenuButton(QString(), QString(), 14, false))
    , m_translating(new QWidget)
    , m_rows(new TranscriptRows(audio)) {
    m_languages->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* column = new QVBoxLayout(this);
    // The top gap is 36 when the item has extra content above, else 22.
    column->setContentsMargins(0, ItemPageValues::hasExtraContent(item) ? 36 : 22, 0, 0);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* title = plainLabel(L(QStringLiteral("Transkrypcja")),
        Theme::display(26, Theme::Weight::bold, -0.8), Theme::ink(), false);
    // The menu and the progress stand on the title's line, near its baseline.
    header->addWidget(title, 0, Qt::AlignBottom);
    header->addWidget(m_languages, 0, Qt::AlignBottom);
    auto* progress = new QHBoxLayout(m_translating);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    progress->addWidget(new Spinner(Theme::inkFaint(), 13));
    progress->addWidget(
        plainLabel(L(QStringLiteral("Tłumaczę…")), Theme::text(13), Theme::inkFaint(), false));
    header->addWidget(m_translating, 0, Qt::AlignBottom);
    header->addStretch();
    column->addLayout(header);
    column->addWidget(m_rows);

    connect(
        m_languages->entries(), &QMenu::aboutToShow, this, &TranscriptSection::fillLanguageMenu);
    connect(m_rows, &TranscriptRows::edited, this, &TranscriptSection::saveLine);
    // Renaming needs known speakers; the dialog gets the label and its current name.
    connect(m_rows, &TranscriptRows::renameRequested, this, [this](const QString& label) {
        if (m_speakers)
            SpeakerName::ask(m_state, this, m_item.folder(), label, m_speakers->names.value(label));
    });
    // Names given here or in an alert that outlived an earlier build of the page; who speaks
    // where stays as this section has it.
    connect(&m_state, &AppState::speakersChanged, this,
        [this](const ItemFolder& item, const Speakers& stored) {
            // Changes for other items are ignored, and only the names are taken, so segments stay
            // as computed here.
            if (!m_speakers || item != m_item.folder())
                return;
            m_speakers->names = stored.names;
            refreshRows();
        });
    // Any stored translation may be the one asked for, so the shown language's translation is read
    // again; refreshHeader hides the spinner once it is no longer translating.
    connect(&m_state, &AppState::translationsChanged, this, [this] {
        if (m_memory.viewLang)
            m_translation = TranscriptLines::translation(m_item.dir, *m_memory.viewLang);
        refreshRows();
        refreshHeader();
    });
    // Both signals matter because followedLine depends on the time and on whether audio plays.
    connect(&m_audio, &AudioPlayerModel::timeChanged, this, &TranscriptSection::follow);
    connect(&m_audio, &AudioPlayerModel::playingChanged, this, &TranscriptSection::follow);

    // The translation is read before the first refreshRows so the first rows already show it.
    if (m_memory.viewLang)
        m_translation = TranscriptLines::translation(m_item.dir, *m_memory.viewLang);
    loadSpeakers();
    refreshRows();
    refreshHeader();
}

bool TranscriptSection::aiOn() const {
    return m_state.usesClaude(m_item.meta);
}

QString TranscriptSection::spokenLanguage() const {
    const auto spoken = m_item.transcriptLang();
    // An absent or empty transcript language counts as "pl".
    return spoken && !spoken->isEmpty() ? *spoken : QStringLiteral("pl");
}

QString TranscriptSection::languageTitle() const {
    if (m_memory.viewLang)
        return SessionItem::languageName(*m_memory.viewLang);
    return L(QStringLiteral("{} (oryginał)"), {SessionItem::languageName(spokenLanguage())});
}

void TranscriptSection::loadSpeakers() {
    m_speakers = TranscriptLines::matchingSpeakers(m_item.dir, m_lines.size());
    // Stored speakers matching the line count are used as they are; without a way to compute them
    // there is nothing to do.
    if (m_speakers || !Speakers::available(m_item.dir))
        return;
    whenFinished(
        QtConcurrent::run(BackgroundPool::instance(), computeSpeakers, m_item.dir, m_starts), this,
        [this](const std::optional<Speakers>& speakers) {
            // A result whose segment count differs from the line count (say 40 segments for 41
            // lines) is dropped, since rows pair segment i with line i.
            if (!speakers || speakers->segments.size() != m_lines.size())
                return;
            m_speakers = speakers;
            refreshRows();
        });
}

void TranscriptSection::refreshRows() {
    const bool hasAudio = ItemPageValues::hasAudio(m_item);
    QList<TranscriptRow> rows;
    rows.reserve(m_lines.size());
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto& line = m_lines[i];
        TranscriptRow row;
        row.time = line.time.value_or(QString());
        row.text = m_translation && i < m_translation->size() ? m_translation->at(i) : line.text;
        row.start = m_starts[i];
        // A line ends where the next one starts; the last line, or one before a line without a
        // start, has no end.
        row.end = i + 1 < m_starts.size() ? m_starts[i + 1] : std::nullopt;
        row.playable = hasAudio && m_starts[i].has_value();
        if (const auto label = TranscriptLines::speakerLabel(m_speakers, i)) {
            row.speaker = m_speakers->name(*label);
            row.speakerLabel = label;
        }
        rows.append(row);
    }
    m_rows->setRows(rows);
    // Editing is off whenever a translation is chosen, even while it is still being fetched.
    m_rows->setEditable(!m_memory.viewLang);
}

void TranscriptSection::refreshHeader() {
    m_languages->setText(languageTitle() + QStringLiteral(" ▾"));
    // The spinner shows only when a language is chosen and its translation key is in AppState's
    // translating set.
    m_translating->setVisible(m_memory.viewLang
        && m_state.processing.translating.contains(
            AppState::translationKey(m_item.id, *m_memory.viewLang)));
}

// Rebuilt on every aboutToShow, so the AI setting and stored translations are read fresh each time
// it opens.
void TranscriptSection::fillLanguageMenu() {
    auto* menu = m_languages->entries();
    menu->clear();
    const auto spoken = spokenLanguage();
    menu->addAction(
        plainMenuText(L(QStringLiteral("{} (oryginał)"), {SessionItem::languageName(spoken)})),
        this, [this] { showLanguage(std::nullopt); });
    menu->addSeparator();
    const bool ai = aiOn();
    for (const auto& code : kLanguages) {
        if (code == spoken)
            continue;
        auto title = SessionItem::languageName(code);
        if (!ai)
            title += L(QStringLiteral(" — wymaga AI"));
        auto* entry
            = menu->addAction(plainMenuText(title), this, [this, code] { showLanguage(code); });
        // Without AI a language can be picked only when its translation is already stored; its
        // title then carries the suffix.
        entry->setEnabled(ai || TranscriptLines::translation(m_item.dir, code).has_value());
    }
}

void TranscriptSection::showLanguage(const std::optional<QString>& language) {
    // The memory is set first because refreshRows and refreshHeader both read it.
    m_memory.viewLang = language;
    m_translation.reset();
    if (language) {
        m_translation = TranscriptLines::translation(m_item.dir, *language);
        // With nothing stored, AppState is asked to translate the spoken texts; the rows stay
        // empty of translation until translationsChanged reloads it.
        if (!m_translation) {
            QStringList texts;
            for (const auto& line : std::as_const(m_lines))
                texts.append(line.text);
            m_state.translate(m_item, texts, *language);
        }
    }
    refreshRows();
    refreshHeader();
}

void TranscriptSection::saveLine(qsizetype index, const QString& text) {
    // Out-of-range indexes and unchanged texts return before touching the file.
    if (index < 0 || index >= m_lines.size() || text == m_lines[index].text)
        return;
    // The list, search text and row change only after the file write succeeds; a failure leaves
    // all three as they were.
    if (!TranscriptEditor::setLine(int(index), text, m_item.dir))
        return;
    m_lines[index].text = text;
    m_state.forgetSearchText(m_item.id);
    // Only the edited row is updated, instead of rebuilding every row.
    m_rows->setRowText(index, text);
}

void TranscriptSection::follow() {
    const auto line = TranscriptLines::followedLine(m_starts, m_audio.time(), m_audio.playing());
    // Ticks within the same line return here, so the scroll is not restarted on every timeChanged.
    if (line == m_followed)
        return;
    m_followed = line;
    // When no line is followed, m_followed is cleared and the view is not moved.
    if (line)
        scrollToRow(*line);
}

void TranscriptSection::scrollToRow(qsizetype index) {
    QScrollArea* area = nullptr;
    // Walks up the parents to the nearest QScrollArea.
    for (auto* widget = parentWidget(); widget && !area; widget = widget->parentWidget())
        area = qobject_cast<QScrollArea*>(widget);
    if (!area || !area->widget())
        return;
    auto* bar = area->verticalScrollBar();
    // Worked out on every step, so a layout that settles while the page scrolls still ends
    // with the row in the middle.
    const auto target = [this, area, bar, index] {
        // An index past the rows keeps the bar where it is.
        if (index >= m_rows->rows().size())
            return bar->value();
        const auto centre = m_rows->mapTo(area->widget(), m_rows->rowRect(index).center()).y();
        // With the row's centre at 1500 in the scrolled widget and a 600 high viewport, the target
        // is 1200, clamped to the bar's range.
        return std::clamp(centre - area->viewport()->height() / 2, bar->minimum(), bar->maximum());
    };
    if (m_scrolling)
        m_scrolling->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, bar,
        [bar, target, from = bar->value()](const QVariant& progress) {
            bar->setValue(int(std::lround(from + (target() - from) * progress.toDouble())));
        });
    m_scrolling = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
