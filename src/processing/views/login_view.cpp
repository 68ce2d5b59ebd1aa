/*
 * Builds the sign-in screen as one fixed 460 px column, centred both ways by stretches, and maps a
 * State onto it. The constructor lays out the brand, title, explanation, error label, address row
 * and buttons, then hands the given state to setState, which sets each visibility and enabled
 * flag. LoginView::over binds a view to an Account: it reads the account into a State at creation
 * and on each changed signal, and routes the two buttons to signIn and cancelSignIn.
 */
#include "processing/views/login_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "library/localization.h"
#include "look/ghost_button.h"
#include "look/hover_button.h"
#include "look/plain_text.h"
#include "look/spinner.h"
#include "look/symbol_view.h"
#include "look/text_field.h"
#include "look/theme.h"
#include "look/vessamoor_mark.h"
#include "processing/account.h"

namespace {

// The system's orange for warnings on a dark background.
const QColor kErrorOrange(255, 159, 10);

// The white, full-width sign-in button with its black label.
class SignInButton : public HoverButton {
public:
    // The spinner is created here and handed back through the reference, so the view holds it
    // without a getter on the button; it and the globe sit between two stretches, centred in the
    // full width.
    SignInButton(std::function<void()> action, Spinner*& spinner)
        : HoverButton(std::move(action)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(L("Zaloguj się w przeglądarce"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 11, 0, 11);
        layout->setSpacing(8);
        layout->addStretch();
        spinner = new Spinner(Qt::black, 16);
        layout->addWidget(spinner);
        layout->addWidget(new SymbolView("globe", 16, Qt::black));
        auto* title = plainLabel(
            L("Zaloguj się w przeglądarce"), Theme::text(16, Theme::Weight::semibold), Qt::black);
        layout->addWidget(title);
        layout->addStretch();
    }

    // The hint is the layout's, so the height is the label's plus 11 px above and below, while the
    // Expanding policy lets the width grow.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // While pressed, the white fill is drawn at alpha 210 of 255.
        painter.setBrush(QColor(255, 255, 255, isDown() ? 210 : 255));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        paintFocusRing(painter, rect(), 10);
    }
};

} // namespace

LoginView::LoginView(const State& state, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions)) {
    // Auto-fill with the page colour makes the view paint its own background.
    setAutoFillBackground(true);
    auto palette = this->palette();
    palette.setColor(QPalette::Window, Theme::page());
    setPalette(palette);

    m_column = new QWidget;
    m_column->setFixedWidth(460);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);

    auto* brand = new QWidget;
    auto* brandRow = new QHBoxLayout(brand);
    brandRow->setContentsMargins(0, 0, 0, 12);
    brandRow->setSpacing(7);
    brandRow->addWidget(new VessamoorMark(16), 0, Qt::AlignVCenter);
    // The brand word is the same in every language.
    auto* word = plainLabel(
        QStringLiteral("vessamoor"), Theme::display(17, Theme::Weight::bold, -0.5), Theme::ink());
    brandRow->addWidget(word, 0, Qt::AlignVCenter);
    brandRow->addStretch();
    column->addWidget(brand);

    column->addWidget(plainLabel(L("Zaloguj się, żeby zacząć"),
        Theme::display(28, Theme::Weight::bold, -0.8), Theme::ink(), true));
    column->addWidget(plainLabel(L("Konto służy tylko do logowania i dostępu do bety. Nagrania i "
                                   "notatki zostają na Twoim komputerze."),
        Theme::text(15), Theme::inkSoft(), true));
    m_error = plainLabel(QString(), Theme::text(13), kErrorOrange, true);
    column->addWidget(m_error);
    column->addWidget(buildAddressRow());

    auto* buttonBox = new QWidget;
    auto* buttonLayout = new QVBoxLayout(buttonBox);
    buttonLayout->setContentsMargins(0, 6, 0, 0);
    buttonLayout->setSpacing(8);
    // The reference parameter sets m_spinner during this call, before setState at the end reads
    // it; both lambdas check their callback, so an empty one leaves its button without effect.
    m_signIn = new SignInButton(
        [this] {
            if (m_actions.signIn)
                m_actions.signIn();
        },
        m_spinner);
    buttonLayout->addWidget(m_signIn);
    m_cancel = new GhostButton(L("Anuluj"), "xmark", false, [this] {
        if (m_actions.cancel)
            m_actions.cancel();
    });
    // Its room stays taken while hidden, so the column does not jump when a sign-in starts.
    auto policy = m_cancel->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_cancel->setSizePolicy(policy);
    buttonLayout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addWidget(buttonBox);

    // The column is centred both ways in whatever room the window gives.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_column);
    row->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch();
    outer->addLayout(row);
    outer->addStretch();

    setState(state);
}

QWidget* LoginView::buildAddressRow() {
    m_addressRow = new QWidget;
    auto* layout = new QVBoxLayout(m_addressRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(
        plainLabel(L("Otwórz ten adres w przeglądarce:"), Theme::text(13), Theme::inkSoft(), true));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // One line that scrolls: the address is long and has nowhere to wrap.
    m_address = roundedTextField(QString());
    m_address->setReadOnly(true);
    row->addWidget(m_address, 1);
    // Copies the address kept in m_state rather than the field text, and confirms by retitling the
    // button; setState puts the title back when the address changes.
    m_copy = new GhostButton(L("Kopiuj"), QStringLiteral("doc.on.doc"), false, [this] {
        if (!m_state.address)
            return;
        QGuiApplication::clipboard()->setText(*m_state.address);
        m_copy->setTitle(L("Skopiowano ✓"));
    });
    row->addWidget(m_copy);
    layout->addLayout(row);
    return m_addressRow;
}

LoginView* LoginView::over(Account& account, QWidget* parent) {
    // A busy account without error or address gives State{true, nullopt, nullopt}: sign-in
    // disabled, spinner and Cancel shown, error label and address row hidden.
    const auto stateOf = [&account] {
        const auto address = account.addressToOpen();
        return State{account.busy(), account.error(),
            address ? std::optional(address->toString(QUrl::FullyEncoded)) : std::nullopt};
    };
    auto* view = new LoginView(stateOf(),
        {[&account] { account.signIn(); }, [&account] { account.cancelSignIn(); }}, parent);
    // The lambdas hold the account by reference, so it must outlive the view; with the view as
    // context, the connection ends when the view is destroyed.
    connect(&account, &Account::changed, view, [view, stateOf] { view->setState(stateOf()); });
    return view;
}

void LoginView::setState(const State& state) {
    // Only a changed address resets the field and the copy title, so a repeated state keeps the
    // copied confirmation and the cursor; the first call, from the constructor, compares against
    // an absent address.
    if (state.address != m_state.address) {
        m_copy->setTitle(L("Kopiuj"));
        m_address->setText(state.address.value_or(QString()));
        // From its start: the host and path say what the page is.
        m_address->setCursorPosition(0);
    }
    m_state = state;
    m_error->setText(state.error.value_or(QString()));
    m_error->setVisible(state.error.has_value());
    m_addressRow->setVisible(state.address.has_value());
    m_signIn->setEnabled(!state.busy);
    m_spinner->setVisible(state.busy);
    m_cancel->setVisible(state.busy);
}
