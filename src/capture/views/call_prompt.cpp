/*
 * Draws the call offer card and keeps it in step with the CallDetector. CallPromptPanel rebuilds a
 * floating panel each time the detector's prompt changes. The old panel goes, and a new CallPrompt
 * is made when an app is named, with its buttons calling back into the detector.
 */
#include "capture/views/call_prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "capture/call_detector.h"
#include "capture/views/floating_panel.h"
#include "library/localization.h"
#include "look/bar_button.h"
#include "look/hover_icon_button.h"
#include "look/icons.h"
#include "look/plain_text.h"
#include "look/theme.h"

namespace {

constexpr int kWidth = 450;
constexpr int kBadge = 30;

// The coral circle with a white phone.
class PhoneBadge : public QWidget {
public:
    // A fixed square, so the drawn ellipse is a circle.
    PhoneBadge() { setFixedSize(kBadge, kBadge); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::coral());
        painter.drawEllipse(QRectF(rect()));
        Icons::paint(painter, QRectF(rect()), QStringLiteral("phone.fill"), 13, Qt::white);
    }
};

} // namespace

CallPrompt::CallPrompt(const QString& app, std::function<void()> record,
    std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_subtitle(L(QStringLiteral("{} · zakończę po rozłączeniu"), {app}))
    , m_record(new BarButton(
          L("Nagraj"), QStringLiteral("record.circle"), std::nullopt, true, std::move(record)))
    , m_dismiss(new HoverIconButton(
          QStringLiteral("xmark"), L("Nie teraz"), false, 28, std::move(dismiss))) {
    setObjectName(QStringLiteral("callPrompt"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(new PhoneBadge, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->addWidget(plainLabel(
        L("Rozmowa — nagrywać?"), Theme::text(14, Theme::Weight::semibold), Theme::ink()));
    // A long call name wraps rather than pushing the buttons out.
    lines->addWidget(plainLabel(m_subtitle, Theme::text(12), Theme::inkSoft(), true));
    row->addLayout(lines, 1); // the texts take the free width
    row->addSpacing(8);
    row->addWidget(m_record, 0, Qt::AlignVCenter);
    row->addWidget(m_dismiss, 0, Qt::AlignVCenter);
    // Height for the fixed 450-pixel width, so a wrapped subtitle gets all its lines.
    setFixedSize(kWidth, row->totalHeightForWidth(kWidth));
}

QString CallPrompt::subtitle() const {
    return m_subtitle;
}

void CallPrompt::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Theme::card());
    // Inset by half a pixel so the 1-pixel border falls on whole pixels and is not clipped at the
    // edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

CallPromptPanel::CallPromptPanel(CallDetector& detector, QObject* parent)
    : QObject(parent)
    , m_detector(detector) {
    connect(&m_detector, &CallDetector::promptChanged, this, &CallPromptPanel::follow);
    // Called once now, so an offer already pending when the object is made is shown.
    follow();
}

FloatingPanel* CallPromptPanel::panel() const {
    return m_panel;
}

CallPromptPanel::~CallPromptPanel() {
    // The panel is deleted directly here, not later.
    delete m_panel;
}

CallPrompt* CallPromptPanel::prompt() const {
    // The cast relies on follow creating every panel around a CallPrompt.
    return m_panel ? static_cast<CallPrompt*>(m_panel->content()) : nullptr;
}

void CallPromptPanel::follow() {
    // Later: the offer may go away from inside a click on one of its own buttons.
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    const auto& app = m_detector.promptApp();
    // No app named means no offer, and the panel stays gone.
    if (!app)
        return;
    // With a QPointer, a button clicked after the detector is destroyed does nothing.
    const QPointer<CallDetector> detector = &m_detector;
    auto* prompt = new CallPrompt(
        *app,
        [detector] {
            if (detector)
                detector->recordFromPrompt();
        },
        [detector] {
            if (detector)
                detector->dismissPrompt();
        });
    m_panel = new FloatingPanel(prompt);
    m_panel->placeTopRight();
    m_panel->show();
}
