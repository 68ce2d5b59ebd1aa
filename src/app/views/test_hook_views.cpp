/*
 * Runs the developer scenarios that draw, scroll or export, each chosen by an environment variable
 * read in schedule. Every scenario waits through TestHooks::afterLoad for its delay in
 * milliseconds and then acts on the live widgets. All but the scroll scenario end the process with
 * a status: 0 on success, 1 when a file could not be written or the export item is missing, and 2
 * when the window picture could not be taken. Results and failures are printed as one line through
 * BatchModes::printLine.
 */
#include "app/views/test_hook_views.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

#include "app/batch_modes.h"
#include "app/model_downloader.h"
#include "app/test_hooks.h"
#include "app/views/onboarding_view.h"
#include "appstate/app_state.h"
#include "capture/views/call_prompt.h"
#include "itempage/exporter.h"
#include "library/file_io.h"

namespace TestHookViews {
namespace {

// The first visible window of the application wider than 400 pixels.
QWidget* mainWindow() {
    for (auto* window : QApplication::topLevelWidgets()) {
        // The width test passes over narrow top-level windows; the first match in Qt's order wins.
        if (window->isVisible() && window->width() > 400)
            return window;
    }
    return nullptr;
}

// The widget laid out at its size hint and drawn at twice its size, as PNG to `path`; false
// when the picture cannot be made or written.
bool savePicture(QWidget& widget, const QString& path) {
    // Nested layouts settle through posted events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (auto* layout = widget.layout())
        layout->activate();
    // Sized to its hint but never below its minimum hint, since an unshown widget may have no
    // useful size yet.
    widget.resize(widget.sizeHint().expandedTo(widget.minimumSizeHint()));
    widget.ensurePolished();
    // Twice the logical size at ratio 2 draws sharply: a 300 × 200 widget gives a 600 × 400
    // pixmap. A zero-sized widget gives a null pixmap and reports failure.
    QPixmap picture(widget.size() * 2);
    if (picture.isNull())
        return false;
    picture.setDevicePixelRatio(2);
    // Areas the widget does not paint stay transparent in the PNG.
    picture.fill(Qt::transparent);
    widget.render(&picture);
    return picture.save(path, "PNG");
}

// A picture hook that could not write everything says which files and ends with status 1.
void reportUnsaved(const QString& hook, const QStringList& unsaved) {
    BatchModes::printLine(
        hook + QStringLiteral(": nie zapisano ") + unsaved.join(QStringLiteral(", ")));
    TestHooks::endProcess(1);
}

void onboardingPictures(AppState& state, const QString& prefix) {
    TestHooks::afterLoad(state, 1000, [&state, prefix] {
        QStringList unsaved;
        // Failures are collected instead of stopping at the first, so one report names every file
        // not written.
        const auto save = [&unsaved](QWidget& widget, const QString& path) {
            if (!savePicture(widget, path))
                unsaved.append(path);
        };
        CallPrompt prompt(
            QStringLiteral("Teams"), [] {}, [] {});
        save(prompt, prefix + QStringLiteral("call.png"));
        // With prefix "/tmp/on-" the files are /tmp/on-call.png, /tmp/on-0.png, /tmp/on-1.png and
        // /tmp/on-2.png.
        for (int step = 0; step <= 2; ++step) {
            // Drawn without being shown, so it starts no model download.
            const std::unique_ptr<OnboardingView> view(
                OnboardingView::over(state, ModelDownloader::shared(), step, [] {}));
            // The unique_ptr owns the parentless view and deletes it after each step's picture.
            save(*view, prefix + QString::number(step) + QStringLiteral(".png"));
        }
        if (!unsaved.isEmpty()) {
            reportUnsaved(QStringLiteral("ONBOARD_SNAP"), unsaved);
            return;
        }
        TestHooks::endProcess(0);
    });
}

// Scroll areas below `widget`, depth first, not looking inside one once found.
void collectScrollAreas(QWidget* widget, QList<QAbstractScrollArea*>& found) {
    // Only direct children are walked, recursing by hand, so the children of an area already found
    // are never searched.
    for (auto* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(child))
            found.append(area);
        else
            collectScrollAreas(child, found);
    }
}

void scrollDown(AppState& state, const QString& value) {
    TestHooks::afterLoad(state, 2200, [value] {
        auto* window = mainWindow();
        if (!window)
            return;
        QList<QAbstractScrollArea*> areas;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(window))
            areas.append(area);
        else
            collectScrollAreas(window, areas);
        // The tallest area is taken as the content to scroll; in a tie, the first one found is
        // kept.
        QAbstractScrollArea* tallest = nullptr;
        for (auto* area : areas) {
            if (!tallest || area->height() > tallest->height())
                tallest = area;
        }
        if (!tallest)
            return;
        bool isNumber = false;
        // A value that is not a number scrolls to 900: "250.6" gives 251 and "abc" gives 900. The
        // scroll bar clamps either value to its range.
        const auto offset = value.toDouble(&isNumber);
        tallest->verticalScrollBar()->setValue(qRound(isNumber ? offset : 900.0));
    });
}

void windowPicture(AppState& state, const QString& path) {
    bool isNumber = false;
    // The delay is in seconds and defaults to 3 when unset or not a number; "1.5" waits 1500 ms.
    const auto delay = qEnvironmentVariable("TWF_SNAPDELAY").toDouble(&isNumber);
    TestHooks::afterLoad(state, qRound((isNumber ? delay : 3.0) * 1000), [&state, path] {
        auto* window = mainWindow();
        const auto picture = window ? window->grab() : QPixmap();
        // Status 2 covers both no wide visible window and a grab that yields nothing.
        if (picture.isNull()) {
            TestHooks::endProcess(2);
            return;
        }
        if (!picture.save(path, "PNG")) {
            reportUnsaved(QStringLiteral("SNAPSHOT"), {path});
            return;
        }
        // The line is printed only after the PNG was written, with the session count and the
        // navigation as text.
        BatchModes::printLine(QStringLiteral("sessions=%1 nav=%2")
                                  .arg(state.sessions.size())
                                  .arg(TestHooks::navText(state.nav)));
        TestHooks::endProcess(0);
    });
}

} // namespace

// The item's full note as "test.md" and "test.pdf" in the folder, as the export menu writes them.
void exportTest(AppState& state, const QString& value) {
    TestHooks::afterLoad(state, 1000, [&state, value] {
        // The value is "item|folder"; "x|" splits into one piece because empty parts are skipped,
        // so it counts as missing, like an unknown item.
        const auto pieces = value.split(u'|', Qt::SkipEmptyParts);
        const auto item = pieces.size() == 2 ? state.item(pieces[0]) : std::nullopt;
        if (!item) {
            BatchModes::printLine(QStringLiteral("EXPORT: brak"));
            TestHooks::endProcess(1);
            return;
        }
        const QDir folder(pieces[1]);
        // A failed Markdown write is not part of what the line reports.
        (void)FileIO::writeAtomically(
            folder.filePath(QStringLiteral("test.md")), Exporter::markdown(*item, true).toUtf8());
        // pdf=true is printed whenever writePDF returns a value.
        const bool pdf
            = Exporter::writePDF(*item, folder.filePath(QStringLiteral("test.pdf"))).has_value();
        BatchModes::printLine(QStringLiteral("EXPORT: pdf=")
            + (pdf ? QStringLiteral("true") : QStringLiteral("false")));
        TestHooks::endProcess(0);
    });
}

void schedule(AppState& state) {
    // Each variable that is set, even to an empty value, schedules its scenario, and several can
    // be set together.
    if (qEnvironmentVariableIsSet("TWF_EXPORTTEST"))
        exportTest(state, qEnvironmentVariable("TWF_EXPORTTEST"));
    if (qEnvironmentVariableIsSet("TWF_ONBOARD_SNAP"))
        onboardingPictures(state, qEnvironmentVariable("TWF_ONBOARD_SNAP"));
    if (qEnvironmentVariableIsSet("TWF_SCROLLDOWN"))
        scrollDown(state, qEnvironmentVariable("TWF_SCROLLDOWN"));
    if (qEnvironmentVariableIsSet("TWF_SNAPSHOT"))
        windowPicture(state, qEnvironmentVariable("TWF_SNAPSHOT"));
}

} // namespace TestHookViews
