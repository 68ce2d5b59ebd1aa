/*
 * Builds the row of controls under an item: a status line, the export menu, and for items with a
 * recording file a download and a share button. `StatusLine::of` turns the item's processing
 * status and AI mode into a mark, a text key and an optional action, and `statusWidget` lays that
 * out, with the action button calling `AppState::process`. Download and share both work on a
 * readable copy of the recording that `AppState` produces on demand. Each shows itself busy while
 * its own export list in the state holds the item's id, re-checked on every `audioExportsChanged`.
 */
#include "itempage/actions_row.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "appstate/app_state.h"
#include "appstate/views/audio_save_dialog.h"
#include "itempage/export_menu.h"
#include "itempage/item_page_values.h"
#include "library/localization.h"
#include "library/when_finished.h"
#include "look/ghost_button.h"
#include "look/plain_text.h"
#include "look/spinner.h"
#include "look/symbol_view.h"
#include "look/theme.h"

namespace {

// Project id compared with the item's project in `StatusLine::of`: a ready item in this project
// gets no offer to analyse.
constexpr auto kInbox = u"_inbox";

// Shows the button busy while `busy` holds of the state's audio exports.
void followBusy(GhostButton* button, AppState& state, std::function<bool()> busy) {
    // Set once at once, since the signal only reports later changes; the predicate is then moved
    // into the slot and evaluated again on each change.
    button->setBusy(busy());
    QObject::connect(&state, &AppState::audioExportsChanged, button,
        [button, busy = std::move(busy)] { button->setBusy(busy()); });
}

// The recording under its readable name, saved where the user chooses.
GhostButton* downloadButton(AppState& state, const SessionItem& item) {
    auto* button = new GhostButton(
        L(QStringLiteral("Pobierz")), QStringLiteral("arrow.down.to.line"), false, {});
    // `state` is captured by reference and the item by value; a click while the button is busy is
    // ignored, so a second save does not start while one runs.
    QObject::connect(button, &QAbstractButton::clicked, button, [&state, item, button] {
        if (!button->isBusy())
            saveAudioWithDialog(state, item, button->window());
    });
    // Only the id is captured, so the predicate does not keep a copy of the whole item.
    followBusy(
        button, state, [&state, id = item.id] { return state.audioExports.saving.contains(id); });
    return button;
}

// Carries the file both as a URL and in the copied-files format some Linux file managers read
// ("copy", a line feed, then the encoded URL), so a paste there copies the file. The object is
// returned unowned; the clipboard or the drag it is handed to takes it.
QMimeData* fileData(const QString& path) {
    auto* data = new QMimeData;
    const auto url = QUrl::fromLocalFile(path);
    data->setUrls({url});
    data->setData(QStringLiteral("x-special/gnome-copied-files"),
        QByteArrayLiteral("copy\n") + url.toEncoded());
    return data;
}

// The recording's readable copy, handed on the way the desktop shares a file: dragged out of
// the button into another application, or put on the clipboard by a click for pasting there.
// The copy is made when asked for; the button turns meanwhile.
class ShareButton : public GhostButton {
public:
    ShareButton(AppState& state, const SessionItem& item, QWidget* page)
        : GhostButton(
            L(QStringLiteral("Udostępnij")), QStringLiteral("square.and.arrow.up"), false, {})
        , m_state(state)
        , m_item(item) {
        // Done for the page, which outlives this row when the item changes meanwhile.
        connect(this, &QAbstractButton::clicked, this, [this, page] {
            whenFinished(
                m_state.exportableAudio(m_item), page, [](const std::optional<QString>& path) {
                    // An export that yields no path leaves the clipboard untouched.
                    if (path)
                        QApplication::clipboard()->setMimeData(fileData(*path));
                });
        });
        // Uses the `sharing` list, not `saving`, so the download and share buttons spin
        // independently.
        followBusy(this, state,
            [&state, id = item.id] { return state.audioExports.sharing.contains(id); });
    }

protected:
    // The press point is the origin from which the drag distance is measured.
    void mousePressEvent(QMouseEvent* event) override {
        m_pressedAt = event->position().toPoint();
        GhostButton::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // While a drag waits for its copy, further moves are swallowed, so no second export or
        // drag starts.
        if (m_dragWaits)
            return;
        // Without the left button, or nearer than the platform's drag distance, it stays a plain
        // button move. For example, a press at (5,5) and a move to (9,8) give a Manhattan length
        // of 4 + 3 = 7, which is ordinary movement whenever the platform distance is above 7.
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressedAt).manhattanLength()
                < QApplication::startDragDistance()) {
            GhostButton::mouseMoveEvent(event);
            return;
        }
        // Releasing the button as not pressed keeps the later release from counting as a click,
        // which would also put the copy on the clipboard.
        setDown(false);
        // A copy already on disk starts the drag at once, without waiting.
        if (const auto ready = m_state.readyAudioCopy(m_item)) {
            drag(*ready);
            return;
        }
        // The drag starts once the copy is there, if the button is still held.
        m_dragWaits = true;
        whenFinished(
            m_state.exportableAudio(m_item), this, [this](const std::optional<QString>& path) {
                // Both the flag, cleared by a release over this button, and the live mouse state,
                // for a release elsewhere, must still show the button held.
                const bool held = m_dragWaits && (QGuiApplication::mouseButtons() & Qt::LeftButton);
                m_dragWaits = false;
                if (path && held)
                    drag(*path);
            });
    }
    // A release cancels any waiting drag, so a copy that arrives later is not dragged.
    void mouseReleaseEvent(QMouseEvent* event) override {
        m_dragWaits = false;
        GhostButton::mouseReleaseEvent(event);
    }

private:
    // The drag is parented to the button and offers only a copy, so the receiver cannot move the
    // file away; `exec` returns when the drop ends.
    void drag(const QString& path) {
        auto* drag = new QDrag(this);
        drag->setMimeData(fileData(path));
        drag->exec(Qt::CopyAction);
    }

    AppState& m_state;
    SessionItem m_item;
    QPoint m_pressedAt;
    bool m_dragWaits = false;
};

// The coral dot of an item being recorded.
class RecordingDot : public QWidget {
public:
    // A fixed 7×7 square, filled edge to edge by the circle.
    RecordingDot() { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::coral());
        painter.drawEllipse(QRectF(rect()));
    }
};

// Lays out one line: an optional leading mark, the translated text when it is not empty, then the
// action button.
QWidget* statusWidget(AppState& state, const SessionItem& item) {
    const auto line = StatusLine::of(item, state.usesClaude(item.meta));
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // `none` adds no leading widget, so the text starts at the left edge.
    switch (line.mark) {
    case StatusLine::Mark::dot:
        row->addWidget(new RecordingDot);
        break;
    case StatusLine::Mark::spinner:
        row->addWidget(new Spinner(Theme::inkSoft(), 14));
        break;
    case StatusLine::Mark::warning:
        row->addWidget(
            new SymbolView(QStringLiteral("exclamationmark.triangle"), 14, Theme::systemOrange()));
        break;
    case StatusLine::Mark::none:
        break;
    }
    if (!line.text.isEmpty())
        row->addWidget(plainLabel(L(line.text), Theme::text(14), Theme::inkSoft()));
    // The button captures the folder and the `analyze` flag by value, so it still works after the
    // item it was built from changes.
    if (const auto& action = line.action) {
        row->addWidget(new GhostButton(L(action->title), action->icon, action->prominent,
            [&state, folder = item.folder(), analyze = action->analyze] {
                state.process(folder, analyze);
            }));
    }
    return holder;
}

} // namespace

// A `StatusLine` with no mark, text or action, as `settled` can return, shows an empty status
// area.
StatusLine StatusLine::of(const SessionItem& item, bool aiOn) {
    const Action analyse{QStringLiteral("Analizuj"), QStringLiteral("sparkles"), true, true};
    const Action again{
        QStringLiteral("Przeanalizuj ponownie"), QStringLiteral("sparkles"), false, true};
    // A finished item offers re-analysis only when it has pending changes, already has a result
    // and AI is on; otherwise its line is empty.
    const auto settled = [&]() -> StatusLine {
        if (item.meta.pendingChanges.value_or(false) && item.result && aiOn)
            return {Mark::none, {}, again};
        return {};
    };
    switch (item.status) {
    case SessionStatus::recording:
        return {Mark::dot, QStringLiteral("Nagrywanie…"), std::nullopt};
    case SessionStatus::transcribing:
        return {Mark::spinner, QStringLiteral("Transkrypcja…"), std::nullopt};
    case SessionStatus::analyzing:
        return {Mark::spinner, QStringLiteral("Claude analizuje…"), std::nullopt};
    // Example: a ready item in `_inbox` with AI on gets no Analyse button and falls to `settled`,
    // which still offers re-analysis if it has pending changes and a result.
    case SessionStatus::ready:
        if (aiOn && item.meta.projectId != kInbox)
            return {Mark::none, {}, analyse};
        return settled();
    case SessionStatus::done:
        return settled();
    // Retry asks for analysis only when AI is on; otherwise it reprocesses without it.
    case SessionStatus::error:
        return {Mark::warning, QStringLiteral("Błąd przetwarzania"),
            Action{QStringLiteral("Ponów"), QStringLiteral("arrow.clockwise"), false, aiOn}};
    // Processing here never asks for analysis, whatever the AI mode.
    case SessionStatus::notProcessed:
        return {Mark::none, {},
            Action{QStringLiteral("Przetwórz"), QStringLiteral("arrow.clockwise"), false, false}};
    case SessionStatus::waitingForSpace:
        return {Mark::warning, QStringLiteral("Czeka na miejsce na dysku"), std::nullopt};
    }
    // Reached only for a status value outside the enumerators listed; gives an empty line.
    return {};
}

// Status on the left, a stretch, then the export menu and, when shown, download and share on the
// right, all vertically centred.
ActionsRow::ActionsRow(AppState& state, const SessionItem& item, QWidget* page, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(statusWidget(state, item), 0, Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(new ExportMenu(state, item, page), 0, Qt::AlignVCenter);
    // Both hand on the recording: without its file neither shows. Nothing is copied before the
    // user asks.
    if (!ItemPageValues::hasAudio(item) || !state.recordingFile(item))
        return;
    // Download goes before share, so share stays the rightmost control.
    row->addWidget(downloadButton(state, item), 0, Qt::AlignVCenter);
    row->addWidget(new ShareButton(state, item, page), 0, Qt::AlignVCenter);
}
