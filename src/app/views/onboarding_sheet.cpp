/*
 * Opens the first-run onboarding as a window-modal sheet over the main window and closes it once
 * the configuration no longer wants it. attach() runs one update closure now and on every
 * configChanged. A shared QPointer remembers the open sheet, so a second one is never opened over
 * it, and it turns null by itself once the dialog deletes itself on close.
 */
#include "app/views/onboarding_sheet.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

#include "app/views/onboarding_view.h"
#include "appstate/app_state.h"
#include "look/sheet_frame.h"

namespace {

// A sheet without a way out but its last step: no close button, and Escape does nothing.
class SheetDialog : public QDialog {
public:
    explicit SheetDialog(QWidget* window)
        : QDialog(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
        setWindowTitle(QStringLiteral("Vessamoor"));
        setWindowModality(Qt::WindowModal);
        setAttribute(Qt::WA_DeleteOnClose);
        SheetFrame::apply(*this);
    }

    // Swallows Escape and every other reject, so the sheet closes only through accept().
    void reject() override { }
};

} // namespace

namespace OnboardingSheet {

bool isWanted(const AppConfig& config) {
    // Set, it wants the sheet even when the configuration is already onboarded.
    if (qEnvironmentVariableIsSet("TWF_ONBOARD"))
        return true;
    return !config.onboarded.value_or(false) && !qEnvironmentVariableIsSet("TWF_SNAPSHOT");
}

void attach(QWidget* window, AppState& state, ModelDownloader& model) {
    // Shared so every copy of the closure sees one pointer; the QPointer turns null when the
    // WA_DeleteOnClose dialog is deleted.
    auto sheet = std::make_shared<QPointer<SheetDialog>>();
    const auto update = [window, &state, &model, sheet] {
        // Reached after the last step's callback marks the configuration onboarded: configChanged
        // calls back here and the open sheet is accepted, which closes and deletes it.
        if (!isWanted(state.config)) {
            if (*sheet)
                (*sheet)->accept();
            return;
        }
        // A sheet already open is kept; configuration changes while it is open do not stack
        // another one.
        if (*sheet)
            return;
        auto* dialog = new SheetDialog(window);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(
            SheetFrame::edge, SheetFrame::edge, SheetFrame::edge, SheetFrame::edge);
        layout->addWidget(OnboardingView::over(state, model, OnboardingView::welcome,
            [&state] { state.updateConfig([](AppConfig& config) { config.onboarded = true; }); }));
        layout->setSizeConstraint(QLayout::SetFixedSize);
        *sheet = dialog;
        dialog->open();
    };
    // With window as context the connection ends when the window is destroyed.
    QObject::connect(&state, &AppState::configChanged, window, update);
    update();
}

} // namespace OnboardingSheet
