#pragma once

class AppState;
class ModelDownloader;
class QWidget;
struct AppConfig;

// The first-run sheet over the main window: shown while the configuration is not marked as
// onboarded, closed once its last step has marked it.
namespace OnboardingSheet {

// Not onboarded (unless "TWF_SNAPSHOT" is set), or "TWF_ONBOARD" is set.
bool isWanted(const AppConfig& config);

// Presents the sheet over `window` now and whenever the configuration wants it again.
void attach(QWidget* window, AppState& state, ModelDownloader& model);

} // namespace OnboardingSheet
