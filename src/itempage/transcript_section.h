#pragma once

#include <optional>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "library/note_result.h"
#include "library/session_item.h"
#include "library/speakers.h"

class AppState;
class AudioPlayerModel;
class MenuButton;
class PageMemory;
class QLabel;
class QVariantAnimation;
class TranscriptRows;

// The item page's transcript: the header with the language menu, and the lines with their
// times and speakers, following playback. Line edits go into transcript.srt; speaker names are
// stored through AppState and shown as stored, wherever they were given. Reads the item folder's
// speakers and translation when it is built.
class TranscriptSection : public QWidget {
    Q_OBJECT
public:
    // The section for the item's transcript `lines`, or nullptr when there are none. `page`
    // keeps what outlives a rebuild of the section (the translation shown).
    static TranscriptSection* make(AppState& state, AudioPlayerModel& audio,
        const SessionItem& item, QList<NoteResult::Line> lines, QWidget* page);

    TranscriptRows* rows() const { return m_rows; }
    const QList<NoteResult::Line>& lines() const { return m_lines; }
    const std::optional<Speakers>& speakers() const { return m_speakers; }
    // The line playback keeps in view.
    std::optional<qsizetype> followedLine() const { return m_followed; }
    QString languageTitle() const;

    // Stores a line edit; an index outside the lines or an unchanged text writes nothing.
    void saveLine(qsizetype index, const QString& text);
    // Shows the translation into `language`, asking for one when none is stored; absent shows
    // the lines as spoken.
    void showLanguage(const std::optional<QString>& language);

private:
    TranscriptSection(AppState& state, AudioPlayerModel& audio, const SessionItem& item,
        QList<NoteResult::Line> lines, QWidget* page);

    void loadSpeakers();
    void refreshRows();
    void refreshHeader();
    void fillLanguageMenu();
    void follow();
    void scrollToRow(qsizetype index);
    bool aiOn() const;
    QString spokenLanguage() const;

    AppState& m_state;
    AudioPlayerModel& m_audio;
    SessionItem m_item;
    PageMemory& m_memory;
    QList<NoteResult::Line> m_lines;
    QList<std::optional<double>> m_starts;
    std::optional<Speakers> m_speakers;
    std::optional<QStringList> m_translation; // of the language shown
    MenuButton* m_languages;
    QWidget* m_translating;
    TranscriptRows* m_rows;
    std::optional<qsizetype> m_followed;
    QPointer<QVariantAnimation> m_scrolling;
};
