#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include "itempage/transcript_wrap.h"

class AudioPlayerModel;
class QPlainTextEdit;
class QTimer;

// One transcript line as the rows show it.
struct TranscriptRow {
    QString time; // empty when the line has none
    QString text; // as spoken, or its translation
    std::optional<double> start;
    std::optional<double> end; // the next line's start
    bool playable = false;
    std::optional<QString> speaker; // the name above the line, where the speaker changes
    std::optional<QString> speakerLabel; // "me" or "them", with the name
};

// The transcript's lines, painted (never a widget per line), so that thousands open at once.
// The line being played is highlighted; a click plays from a line or pauses the playing one, a
// double click or the pencil edits a line, a click on a speaker's name asks to rename them.
class TranscriptRows : public QWidget {
    Q_OBJECT
public:
    TranscriptRows(AudioPlayerModel& audio, QWidget* parent = nullptr);
    ~TranscriptRows() override;

    void setRows(const QList<TranscriptRow>& rows);
    const QList<TranscriptRow>& rows() const { return m_rows; }
    // Lines can be edited (not while a translation shows).
    void setEditable(bool editable);
    void setRowText(qsizetype index, const QString& text);

    // The vertical span of a row inside this widget, speaker name included.
    QRect rowRect(qsizetype index) const;
    qsizetype rowAt(int y) const;
    bool isActive(qsizetype index) const;
    std::optional<qsizetype> editingRow() const { return m_editing; }
    // Starts editing a line, as a double click does.
    void startEditing(qsizetype index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void edited(qsizetype index, const QString& text);
    void renameRequested(const QString& speakerLabel);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Spot { none, speaker, line, pencil };
    struct Hit {
        qsizetype row = -1;
        Spot spot = Spot::none;
    };

    // Row tops for a width, one more than rows: the last is the total height.
    const QList<int>& tops(int width) const;
    void invalidateLayout();
    int textWidth(int width) const;
    // The height of row `row`'s text, or of the text being typed into it.
    int textHeight(qsizetype row, int width) const;
    QRect lineRect(qsizetype index) const;
    QRect speakerRect(qsizetype index) const;
    QRect pencilRect(qsizetype index) const;
    QRect textRect(qsizetype index) const;
    Hit hitAt(const QPoint& point) const;
    void setHovered(qsizetype row);
    void click(qsizetype row);
    void commitEditing();
    void cancelEditing();
    void placeEditor();
    void refreshActive();
    QString toolTipAt(const QPoint& point) const;

    AudioPlayerModel& m_audio;
    QList<TranscriptRow> m_rows;
    bool m_editable = true;
    qsizetype m_hovered = -1;
    std::optional<qsizetype> m_editing;
    QPlainTextEdit* m_editor;
    QTimer* m_clickTimer; // a single click waits to see whether it becomes a double click
    qsizetype m_pendingClick = -1;
    QList<qsizetype> m_active; // rows drawn as active, to repaint only what changes

    mutable QHash<int, QList<int>> m_tops; // by width, until the rows or a text change
    mutable QList<TranscriptWrap::MeasuredText> m_measured; // the rows' texts, measured once
};
