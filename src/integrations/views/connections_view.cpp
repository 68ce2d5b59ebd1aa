/*
 * Builds the connections tab: a search field over a two-column grid of cards, one per service from
 * a fixed list. refresh rebuilds every card whenever the search text or the state's accounts
 * change, so each card shows the current account label and the matching button. Figma and Gmail
 * get connect or disconnect buttons chosen from their account labels; connecting opens a sheet,
 * disconnecting calls the state at once. Every other service shows a label in place of a button.
 */
#include "integrations/views/connections_view.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "integrations/gmail_connection.h"
#include "integrations/views/figma_logo.h"
#include "integrations/views/figma_token_entry.h"
#include "integrations/views/gmail_connect_step.h"
#include "library/localization.h"
#include "look/ghost_button.h"
#include "look/plain_text.h"
#include "look/sheet_dialog.h"
#include "look/symbol_view.h"
#include "look/text_field.h"
#include "look/theme.h"

namespace {

// Ids matched against Conn::id to decide which card draws the logo, reads an account and gets
// working buttons.
const QString kFigma = QStringLiteral("figma");
const QString kGmail = QStringLiteral("gmail");

// A rounded fill behind its content.
class Tile : public QWidget {
public:
    Tile(const QColor& fill, qreal radius)
        : m_fill(fill)
        , m_radius(radius) { }

protected:
    // No pen, so the fill alone makes the shape, with antialiased corners.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor m_fill;
    qreal m_radius;
};

// Descriptions pass through L when this runs, which is once, in the constructor, so a later change
// of language does not reach them.
QList<ConnectionsView::Conn> connections() {
    return {
        {kFigma, QStringLiteral("Figma"),
            L(QStringLiteral("Pobieraj ekrany z plików i łącz rozmowy z konkretnymi ramkami.")),
            QStringLiteral("pencil.and.outline"), Theme::systemPurple(), true},
        {kGmail, QStringLiteral("Gmail"),
            L(QStringLiteral("Dopinaj maile do tematów bez pobierania plików.")),
            QStringLiteral("envelope.fill"), Theme::systemRed(), true},
        {QStringLiteral("outlook"), QStringLiteral("Outlook"),
            L(QStringLiteral("Wyszukuj i dopinaj wiadomości z Outlooka.")),
            QStringLiteral("envelope.badge"), Theme::systemBlue(), false},
        {QStringLiteral("gdrive"), QStringLiteral("Google Drive"),
            L(QStringLiteral("Dołączaj dokumenty i arkusze do tematów.")),
            QStringLiteral("externaldrive.fill"), Theme::systemGreen(), false},
        {QStringLiteral("slack"), QStringLiteral("Slack"),
            L(QStringLiteral("Wysyłaj podsumowania i zmiany na kanał.")), QStringLiteral("number"),
            Theme::systemPink(), false},
        {QStringLiteral("jira"), QStringLiteral("Jira"),
            L(QStringLiteral("Twórz zadania z change requestów.")), QStringLiteral("checklist"),
            Theme::systemBlue(), false},
        {QStringLiteral("linear"), QStringLiteral("Linear"),
            L(QStringLiteral("Twórz issues z change requestów.")),
            QStringLiteral("line.3.horizontal.decrease"), Theme::systemIndigo(), false},
        {QStringLiteral("github"), QStringLiteral("GitHub / GitLab"),
            L(QStringLiteral("Issues i pull requesty z notatek.")),
            QStringLiteral("chevron.left.forwardslash.chevron.right"), Theme::systemGray(), false},
    };
}

} // namespace

// Only the name is searched, not the description; for example "git" finds only "GitHub / GitLab",
// and an empty query returns the whole list unchanged.
QList<ConnectionsView::Conn> ConnectionsView::matching(
    const QList<Conn>& all, const QString& query) {
    if (query.isEmpty())
        return all;
    QList<Conn> found;
    for (const auto& conn : all)
        if (conn.name.contains(query, Qt::CaseInsensitive))
            found.append(conn);
    return found;
}

ConnectionsView::ConnectionsView(AppState& state, BrowserOpener openBrowser, QWidget* parent)
    : SettingsPage(L(QStringLiteral("Połączenia")), QStringLiteral("square.grid.2x2"), parent)
    , m_state(state)
    , m_openBrowser(std::move(openBrowser))
    , m_all(connections()) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    column->addWidget(plainLabel(
        L(QStringLiteral("Połączenia")), Theme::display(30, Theme::Weight::bold), Theme::ink()));
    column->addWidget(plainLabel(L(QStringLiteral("Podłącz aplikacje, żeby Vessamoor zbierał z "
                                                  "nich materiały i łączył je z rozmowami. "
                                                  "Tokeny są w pęku kluczy systemu.")),
        Theme::text(13), Theme::inkSoft(), true));
    m_query = roundedTextField(L(QStringLiteral("Szukaj połączeń")));
    connect(m_query, &QLineEdit::textChanged, this, &ConnectionsView::refresh);
    column->addWidget(m_query);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(14);
    m_grid->setVerticalSpacing(14);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    column->addLayout(m_grid);
    column->addStretch();
    // The content scrolls with its vertical bar always shown.
    setScrollingContent(page, Qt::ScrollBarAlwaysOn);

    connect(&m_state, &AppState::accountsChanged, this, &ConnectionsView::refresh);
    // Builds the first set of cards; later rebuilds follow the two signals above.
    refresh();
}

void ConnectionsView::refresh() {
    // Every card goes on each refresh, including ones whose service still matches.
    for (auto* shown : std::as_const(m_cards)) {
        // Out of sight at once: its button may still be handling its click.
        m_grid->removeWidget(shown);
        shown->hide();
        shown->deleteLater();
    }
    m_cards.clear();
    const auto shown = matching(m_all, m_query->text());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        auto* next = card(shown[i]);
        // Cards fill the grid row by row in two columns: index i goes to row i / 2 and column i %
        // 2, so the fifth card (i = 4) starts row 2.
        m_grid->addWidget(next, static_cast<int>(i / 2), static_cast<int>(i % 2));
        m_cards.append(next);
    }
}

QWidget* ConnectionsView::card(const Conn& conn) {
    auto* box = new Tile(Theme::withOpacity(Theme::ink(), 0.05), 12);
    // The service id becomes the card's object name, so a card can be found by id.
    box->setObjectName(conn.id);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);

    const bool figma = conn.id == kFigma;
    // Figma's icon tile uses a faint white fill and the drawn logo; the others use their own
    // colour, tinted, behind a symbol.
    auto* icon = new Tile(
        figma ? QColor::fromRgbF(1, 1, 1, 0.06f) : Theme::withOpacity(conn.color, 0.18), 10);
    icon->setFixedSize(44, 44);
    auto* iconLayout = new QVBoxLayout(icon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->setAlignment(Qt::AlignCenter);
    if (figma)
        iconLayout->addWidget(new FigmaLogo(22), 0, Qt::AlignCenter);
    else
        iconLayout->addWidget(new SymbolView(conn.icon, 18, conn.color), 0, Qt::AlignCenter);
    row->addWidget(icon, 0, Qt::AlignTop);

    const auto& accounts = m_state.integrations;
    // Only Figma and Gmail have an account label; every other service is treated as not connected.
    const auto account = figma ? accounts.figmaAccount
        : conn.id == kGmail    ? accounts.gmailAccount
                               : std::nullopt;
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addWidget(plainLabel(conn.name, Theme::text(15, Theme::Weight::semibold), Theme::ink()));
    auto* status = plainLabel(account ? L(QStringLiteral("Połączono: {}"), {*account}) : conn.desc,
        Theme::text(12), Theme::inkSoft(), true);
    // The status is held to two lines of its font, so a long description cannot make one card
    // taller than the rest.
    status->setMaximumHeight(2 * QFontMetrics(status->font()).lineSpacing());
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lines->addWidget(status);
    lines->addStretch();
    row->addLayout(lines, 1);
    row->addSpacing(4);
    row->addWidget(control(conn), 0, Qt::AlignTop);
    return box;
}

QWidget* ConnectionsView::control(const Conn& conn) {
    // The button's kind is picked from the account label at build time; refresh replaces it once
    // the label changes.
    if (conn.id == kFigma) {
        if (m_state.integrations.figmaAccount)
            return new GhostButton(L(QStringLiteral("Rozłącz")), QString(), false,
                [this] { m_state.disconnectFigma(); });
        return new GhostButton(L(QStringLiteral("Połącz")), QString(), true, [this] {
            SheetDialog::present(m_figmaSheet, this, [this](std::function<void()> close) {
                return new FigmaConnectSheet(FigmaTokenForm::through(m_state), std::move(close));
            });
        });
    }
    if (conn.id == kGmail) {
        if (m_state.integrations.gmailAccount)
            return new GhostButton(L(QStringLiteral("Rozłącz")), QString(), false,
                [this] { m_state.disconnectGmail(); });
        return new GhostButton(L(QStringLiteral("Połącz")), QString(), true, [this] {
            SheetDialog::present(m_gmailSheet, this, [this](std::function<void()> close) {
                // The Gmail connection is given m_openBrowser, which may be empty.
                return new GmailConnectStep(
                    GmailConnection::create(m_state, m_openBrowser), std::move(close));
            });
        });
    }
    // Any id other than the two above gets a text label rather than a button.
    return plainLabel(L(QStringLiteral("Wkrótce")), Theme::text(12), Theme::inkSoft());
}
