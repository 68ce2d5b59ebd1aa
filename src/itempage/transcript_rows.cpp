/*
 * Paints all transcript rows itself, without a child widget per row: each row has an optional
 * speaker name above a rounded line holding the time and the wrapped text. Row tops are computed
 * per width and cached in m_tops, and every rect and hit test derives from them, so any change to
 * text, rows or editing must call invalidateLayout. A single click waits one double-click interval
 * before seeking or toggling playback, so a double click can open the inline editor instead; the
 * editor reports through edited. Audio time and play-state changes repaint only rows whose active
 * state changed.
 */
#include "itempage/transcript_rows.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolTip>

#include "itempage/audio_player_model.h"
#include "itempage/transcript_lines.h"
#include "itempage/transcript_wrap.h"
#include "library/localization.h"
#include "look/icons.h"
#include "look/plain_text.h"
#include "look/theme.h"

namespace {

constexpr int kLeading = 16; // inside the line, before the time
constexpr int kTimeWidth = 48;
constexpr int kGap = 16;
constexpr int kTextLeft = kLeading + kTimeWidth + kGap; // 80, where the speaker name stands too
constexpr int kTrailing = 8;
constexpr int kPencil = 26;
constexpr int kLinePadding = 6;
constexpr int kLineSpacing = 3;
constexpr int kSpeakerTop = 10;
constexpr int kSpeakerGap = 2;
constexpr qreal kRadius = 8;

// Rounded up; each line area is at least this tall plus padding, so a one-line text still leaves
// room for the time.
const int kTimeCellHeight = int(std::ceil(TranscriptWrap::textSize * 1.26));

QFont timeFont() {
    return Theme::text(13);
}

QFont speakerFont() {
    return Theme::text(12, Theme::Weight::semibold, 0.3);
}

int speakerHeight() {
    // Computed once per run from the speaker font.
    static const int height = kSpeakerTop + QFontMetrics(speakerFont()).height();
    return height;
}

// n lines take n line spacings plus n-1 gaps of 3: with a line spacing of 20, three lines give
// ceil(3·20 + 2·3) = 66.
int wrappedHeight(qsizetype lineCount) {
    return int(std::ceil(
        lineCount * TranscriptWrap::metrics().lineSpacing() + (lineCount - 1) * kLineSpacing));
}

// The plain editor of one line: grows with its text, commits on Return, cancels on Escape.
class LineEditor : public QPlainTextEdit {
public:
    // Hidden until startEditing places and shows it; transparent base and zero document margin
    // make its text sit where the painted text would.
    explicit LineEditor(QWidget* parent)
        : QPlainTextEdit(parent) {
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFont(TranscriptWrap::font());
        document()->setDocumentMargin(0);
        auto palette = this->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Theme::ink());
        setPalette(palette);
        viewport()->setAutoFillBackground(false);
        hide();
    }
};

} // namespace

TranscriptRows::TranscriptRows(AudioPlayerModel& audio, QWidget* parent)
    : QWidget(parent)
    , m_audio(audio)
    , m_editor(new LineEditor(this))
    , m_clickTimer(new QTimer(this)) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_editor->installEventFilter(this);
    // Each keystroke can change the wrapped line count, so the tops are rebuilt and the editor
    // resized to its row's new text rect.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        invalidateLayout();
        placeEditor();
        update();
    });
    m_clickTimer->setSingleShot(true);
    m_clickTimer->setInterval(QApplication::doubleClickInterval());
    // A single click acts only when this timer runs out; a double click stops it first.
    connect(m_clickTimer, &QTimer::timeout, this, [this] { click(m_pendingClick); });
    connect(&m_audio, &AudioPlayerModel::timeChanged, this, &TranscriptRows::refreshActive);
    connect(&m_audio, &AudioPlayerModel::playingChanged, this, [this] {
        refreshActive();
        if (m_hovered >= 0)
            update(lineRect(m_hovered));
    });
}

TranscriptRows::~TranscriptRows() = default;

// Measurements and hover are tied to indices, so they reset; an editor on a row that no longer
// exists is cancelled without emitting edited.
void TranscriptRows::setRows(const QList<TranscriptRow>& rows) {
    m_rows = rows;
    m_measured.clear();
    m_hovered = -1;
    if (m_editing && *m_editing >= m_rows.size())
        cancelEditing();
    invalidateLayout();
    refreshActive();
    update();
}

void TranscriptRows::setEditable(bool editable) {
    m_editable = editable;
    if (!editable)
        cancelEditing();
    update();
}

void TranscriptRows::setRowText(qsizetype index, const QString& text) {
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index].text = text;
    // Only an existing cache is updated; an empty one is filled lazily by textHeight.
    if (!m_measured.isEmpty())
        m_measured[index] = TranscriptWrap::MeasuredText(text);
    invalidateLayout();
    update();
}

int TranscriptRows::textWidth(int width) const {
    // Leaves 80 on the left for the time, then gap, pencil and trailing: at width 600, 600 - 80 -
    // 16 - 26 - 8 = 470; never below 40.
    return std::max(width - kTextLeft - kGap - kPencil - kTrailing, 40);
}

int TranscriptRows::textHeight(qsizetype row, int width) const {
    // The row being edited is measured from the editor's live text, not from the stored row text.
    if (m_editing == row)
        return wrappedHeight(TranscriptWrap::lines(m_editor->toPlainText(), width).size());
    // Filled lazily on first use, for all rows at once.
    if (m_measured.isEmpty()) {
        m_measured.reserve(m_rows.size());
        for (const auto& each : m_rows)
            m_measured.append(TranscriptWrap::MeasuredText(each.text));
    }
    return wrappedHeight(m_measured[row].lineCount(width));
}

const QList<int>& TranscriptRows::tops(int width) const {
    if (const auto found = m_tops.constFind(width); found != m_tops.constEnd())
        return *found;
    // Layouts ask for a few widths over and over; the rows are measured once per width.
    if (m_tops.size() > 4)
        m_tops.clear();
    // One entry per row plus a final one holding the total height, so row i spans tops[i] to
    // tops[i+1].
    QList<int> tops(m_rows.size() + 1);
    const int column = textWidth(width);
    int y = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        tops[i] = y;
        const auto& row = m_rows[i];
        if (row.speaker)
            y += speakerHeight() + kSpeakerGap;
        // Example: a row with a speaker adds speakerHeight + 2, then 12 of padding plus the larger
        // of the time cell and the text height.
        y += 2 * kLinePadding + std::max(kTimeCellHeight, textHeight(i, column));
    }
    tops[m_rows.size()] = y;
    // The returned reference lives in m_tops and is good only until the cache next changes, so
    // callers use it at once.
    return *m_tops.insert(width, tops);
}

void TranscriptRows::invalidateLayout() {
    m_tops.clear();
    updateGeometry();
}

int TranscriptRows::heightForWidth(int width) const {
    return tops(width).last();
}

QSize TranscriptRows::sizeHint() const {
    // Never measured narrower than 600, so the hint is at least that wide.
    const int width = std::max(this->width(), 600);
    return {width, heightForWidth(width)};
}

QRect TranscriptRows::rowRect(qsizetype index) const {
    const auto& top = tops(width());
    return QRect(0, top[index], width(), top[index + 1] - top[index]);
}

QRect TranscriptRows::speakerRect(qsizetype index) const {
    if (!m_rows[index].speaker)
        return {};
    const auto top = rowRect(index).top();
    const int nameWidth = QFontMetrics(speakerFont()).horizontalAdvance(*m_rows[index].speaker);
    // The clickable name area is the name's advance plus 2, as tall as the speaker font, starting
    // 10 below the row top.
    return QRect(kTextLeft, top + kSpeakerTop, nameWidth + 2, speakerHeight() - kSpeakerTop);
}

QRect TranscriptRows::lineRect(qsizetype index) const {
    auto rect = rowRect(index);
    if (m_rows[index].speaker)
        rect.setTop(rect.top() + speakerHeight() + kSpeakerGap);
    return rect;
}

QRect TranscriptRows::textRect(qsizetype index) const {
    const auto line = lineRect(index);
    return QRect(
        kTextLeft, line.top() + kLinePadding, textWidth(width()), line.height() - 2 * kLinePadding);
}

QRect TranscriptRows::pencilRect(qsizetype index) const {
    const auto line = lineRect(index);
    return QRect(width() - kTrailing - kPencil, line.top() + kLinePadding, kPencil, kPencil);
}

qsizetype TranscriptRows::rowAt(int y) const {
    const auto& top = tops(width());
    if (m_rows.isEmpty() || y < 0 || y >= top.last())
        return -1;
    // Searches every top but the final total: with tops 0, 40, 90 and y 50, upper_bound stops at
    // index 2, minus 1 gives row 1.
    const auto after = std::upper_bound(top.begin(), top.end() - 1, y);
    return qsizetype(after - top.begin()) - 1;
}

bool TranscriptRows::isActive(qsizetype index) const {
    const auto& row = m_rows[index];
    // Rows not marked playable are never active, whatever their times.
    return row.playable
        && TranscriptLines::isActive(row.start, row.end, m_audio.time(), m_audio.playing());
}

TranscriptRows::Hit TranscriptRows::hitAt(const QPoint& point) const {
    const auto row = rowAt(point.y());
    if (row < 0)
        return {};
    if (speakerRect(row).contains(point))
        return {row, Spot::speaker};
    if (!lineRect(row).contains(point))
        return {row, Spot::none};
    // The pencil counts only on the hovered row that is not being edited, matching where it is
    // painted.
    if (m_editable && m_editing != row && m_hovered == row && pencilRect(row).contains(point))
        return {row, Spot::pencil};
    return {row, Spot::line};
}

void TranscriptRows::paintEvent(QPaintEvent* event) {
    if (m_rows.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A negative top gives -1 from rowAt, clamped to 0.
    const auto first = std::max<qsizetype>(rowAt(event->rect().top()), 0);
    const QFontMetrics timeMetrics(timeFont());
    for (auto i = first; i < m_rows.size(); ++i) {
        const auto whole = rowRect(i);
        if (whole.top() > event->rect().bottom())
            break;
        const auto& row = m_rows[i];
        const bool editing = m_editing == i;
        const bool active = isActive(i);
        const bool hovered = m_hovered == i;

        if (row.speaker) {
            painter.setFont(speakerFont());
            // The label "me" is drawn in the soft ink, every other label in coral.
            painter.setPen(row.speakerLabel == u"me" ? Theme::inkSoft() : Theme::coral());
            painter.drawText(speakerRect(i), Qt::AlignLeft | Qt::AlignVCenter, *row.speaker);
        }

        const QRectF line = QRectF(lineRect(i));
        QColor fill = Qt::transparent;
        // Precedence: editing, then active, then hover on a playable row.
        if (editing)
            fill = Theme::selected();
        else if (active)
            fill = Theme::withOpacity(Theme::coral(), 0.12);
        else if (hovered && row.playable)
            fill = Theme::hover();
        if (fill.alpha() > 0 || editing) {
            painter.setPen(editing ? QPen(Theme::withOpacity(Theme::coral(), 0.5), 1) : Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(line.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        }
        if (active && !editing) {
            // A 3-point strip is cut from a rounded rect twice the radius wide, so the accent bar
            // follows the line's rounded left corners.
            QPainterPath bar;
            bar.addRoundedRect(
                QRectF(line.left(), line.top(), 2 * kRadius, line.height()), kRadius, kRadius);
            QPainterPath strip;
            strip.addRect(QRectF(line.left(), line.top(), 3, line.height()));
            painter.fillPath(bar.intersected(strip), Theme::coral());
        }

        const QRectF timeCell(kLeading, line.top() + kLinePadding, kTimeWidth, kTimeCellHeight);
        // Hovering a playable row swaps the time for a play or pause icon; pause only when this
        // row is active and the audio plays.
        if (hovered && row.playable && !editing) {
            const auto symbol = active && m_audio.playing() ? QStringLiteral("pause.fill")
                                                            : QStringLiteral("play.fill");
            Icons::paint(painter, QRectF(timeCell.left(), timeCell.top(), 11, timeCell.height()),
                symbol, 11, Theme::coral());
        } else if (!row.time.isEmpty()) {
            painter.setFont(timeFont());
            painter.setPen(active ? Theme::coral() : Theme::inkFaint());
            // On the text's first baseline.
            const qreal baseline = timeCell.top() + TranscriptWrap::metrics().ascent();
            painter.drawText(QPointF(timeCell.left(), baseline), row.time);
        }

        // While editing, the editor widget shows the text, so painting it here as well would
        // double it.
        if (!editing) {
            painter.setFont(TranscriptWrap::font());
            painter.setPen(Theme::ink());
            const auto origin = textRect(i).topLeft();
            qreal y = origin.y() + TranscriptWrap::metrics().ascent();
            // Wrapped at the same width textHeight measured with, so the painted lines fill
            // exactly the row height.
            for (const auto& span : TranscriptWrap::lines(row.text, textWidth(width()))) {
                painter.drawText(QPointF(origin.x(), y), row.text.mid(span.from, span.length));
                y += TranscriptWrap::metrics().lineSpacing() + kLineSpacing;
            }
        }
        if (hovered && m_editable && !editing) {
            const auto pencil = QRectF(pencilRect(i));
            // The hover background appears only while the cursor is over the pencil itself,
            // rechecked at paint time.
            if (hitAt(mapFromGlobal(QCursor::pos())).spot == Spot::pencil) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(Theme::hover());
                painter.drawRoundedRect(pencil, 6, 6);
            }
            Icons::paint(painter, pencil, QStringLiteral("pencil"), 13, Theme::inkSoft());
        }
    }
}

void TranscriptRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeEditor();
}

void TranscriptRows::setHovered(qsizetype row) {
    if (row == m_hovered)
        return;
    if (m_hovered >= 0 && m_hovered < m_rows.size())
        update(rowRect(m_hovered));
    m_hovered = row;
    if (row >= 0)
        update(rowRect(row));
}

void TranscriptRows::mouseMoveEvent(QMouseEvent* event) {
    const auto hit = hitAt(event->position().toPoint());
    // A point inside a row but outside both its line and its name counts as no hover.
    setHovered(hit.spot == Spot::none ? -1 : hit.row);
    const bool pointing = hit.spot == Spot::speaker || hit.spot == Spot::pencil
        || (hit.spot == Spot::line && m_rows[hit.row].playable && m_editing != hit.row);
    setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints the pencil area on every move so its hover background follows the cursor into and
    // out of it.
    if (hit.row >= 0)
        update(pencilRect(hit.row));
}

void TranscriptRows::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(-1);
}

void TranscriptRows::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const auto hit = hitAt(event->position().toPoint());
    switch (hit.spot) {
    case Spot::speaker:
        if (m_rows[hit.row].speakerLabel)
            emit renameRequested(*m_rows[hit.row].speakerLabel);
        break;
    case Spot::pencil:
        startEditing(hit.row);
        break;
    case Spot::line:
        if (m_editing == hit.row)
            break;
        // Deferred: a second click within the interval arrives as a double click, which stops the
        // timer.
        m_pendingClick = hit.row;
        m_clickTimer->start();
        break;
    case Spot::none:
        break;
    }
}

void TranscriptRows::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto hit = hitAt(event->position().toPoint());
    if (hit.spot != Spot::line)
        return;
    m_clickTimer->stop();
    startEditing(hit.row);
}

void TranscriptRows::click(qsizetype row) {
    // Rechecked when the timer fires, since rows or editing may have changed during the wait.
    if (row < 0 || row >= m_rows.size() || m_editing == row || !m_rows[row].playable
        || !m_rows[row].start)
        return;
    // Clicking the active row toggles play and pause; any other row seeks to its start.
    if (isActive(row))
        m_audio.toggle();
    else
        m_audio.seek(*m_rows[row].start, true);
}

void TranscriptRows::startEditing(qsizetype index) {
    if (!m_editable || index < 0 || index >= m_rows.size())
        return;
    // Only one row edits at a time: the previous draft is committed first, emitting edited.
    if (m_editing)
        commitEditing();
    m_editing = index;
    {
        // Blocked so loading the text skips the textChanged relayout, which is done once below.
        const QSignalBlocker quiet(m_editor);
        m_editor->setPlainText(m_rows[index].text);
    }
    invalidateLayout();
    placeEditor();
    m_editor->show();
    m_editor->setFocus();
    m_editor->moveCursor(QTextCursor::End);
    update();
}

void TranscriptRows::commitEditing() {
    if (!m_editing)
        return;
    const auto index = *m_editing;
    const auto draft = m_editor->toPlainText();
    // Editing ends before the signal, so a handler that rebuilds the rows finds no row in edit.
    cancelEditing();
    emit edited(index, draft);
}

void TranscriptRows::cancelEditing() {
    if (!m_editing)
        return;
    m_editing.reset();
    m_editor->hide();
    invalidateLayout();
    update();
}

void TranscriptRows::placeEditor() {
    if (!m_editing)
        return;
    m_editor->setGeometry(textRect(*m_editing));
}

bool TranscriptRows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                cancelEditing();
                return true;
            }
            // Shift+Return falls through to the editor, which inserts a line break.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & Qt::ShiftModifier)) {
                commitEditing();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_editing) {
            commitEditing();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TranscriptRows::refreshActive() {
    QList<qsizetype> active;
    // Lines are in time order almost always; a scan stays cheap at ten ticks a second.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (isActive(i))
            active.append(i);
    }
    // Repaints only when the set of active rows changes, not on every time tick.
    if (active == m_active)
        return;
    // Old indices past a shortened row list are skipped.
    for (const auto i : std::as_const(m_active))
        if (i < m_rows.size())
            update(rowRect(i));
    for (const auto i : std::as_const(active))
        update(rowRect(i));
    m_active = active;
}

QString TranscriptRows::toolTipAt(const QPoint& point) const {
    const auto hit = hitAt(point);
    if (hit.spot == Spot::speaker)
        return L(QStringLiteral("Zmień nazwę mówcy"));
    if (hit.spot == Spot::pencil)
        return L(QStringLiteral("Popraw tekst (podwójne kliknięcie)"));
    if (hit.spot != Spot::line || m_editing == hit.row || !m_rows[hit.row].playable)
        return {};
    if (isActive(hit.row))
        return m_audio.playing() ? L(QStringLiteral("Pauza")) : L(QStringLiteral("Wznów"));
    // An inactive playable row offers to play from its time text.
    return L(QStringLiteral("Odtwórz od {}"), {m_rows[hit.row].time});
}

bool TranscriptRows::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const auto text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), plainToolTip(text), this);
        // Handled in full: an empty text hides any tooltip instead of falling back to the widget's
        // own.
        return true;
    }
    return QWidget::event(event);
}
