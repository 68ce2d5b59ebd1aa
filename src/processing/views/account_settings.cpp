#include "processing/views/account_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "library/localization.h"
#include "mainwindow/hover_button.h"
#include "mainwindow/plain_text.h"
#include "mainwindow/theme.h"

namespace {

// A rounded card of rows divided by thin lines: one section of a grouped form.
class FormGroup : public QWidget {
public:
    FormGroup() {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
    }

    QWidget* addRow(QWidget* content) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 9, 12, 9);
        layout->addWidget(content);
        if (content->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed)
            layout->addStretch();
        m_layout->addWidget(row);
        return row;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::border(), 1));
        painter.setBrush(Theme::card());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // A divider above every visible row but the first.
        bool first = true;
        for (int i = 0; i < m_layout->count(); ++i) {
            const auto* row = m_layout->itemAt(i)->widget();
            if (!row || !row->isVisible())
                continue;
            if (!first)
                painter.fillRect(QRectF(12, row->y(), width() - 24, 1), Theme::line());
            first = false;
        }
    }

private:
    QVBoxLayout* m_layout;
};

QWidget* labelledRow(const QString& title, QLabel* value) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(title, Theme::text(14), Theme::ink()));
    layout->addStretch();
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(value);
    return row;
}

// A borderless text button in the destructive colour, as forms show "sign out".
class DestructiveTextButton : public HoverButton {
public:
    DestructiveTextButton(const QString& title, std::function<void()> action)
        : HoverButton(std::move(action))
        , m_title(title) {
        setAccessibleName(title);
        setFont(Theme::text(14));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(m_title) + 2, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(labelOpacity() * (isHovering() ? 0.85 : 1.0));
        painter.setPen(Theme::coral());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        painter.setOpacity(1);
        paintFocusRing(painter, rect(), 4);
    }

private:
    QString m_title;
};

} // namespace

AccountSettings::AccountSettings(
    const std::optional<Account::User>& user, std::function<void()> signOut, QWidget* parent)
    : QWidget(parent)
    , m_signOut(std::move(signOut)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(6);

    layout->addWidget(
        plainLabel(L("Konto"), Theme::text(13, Theme::Weight::semibold), Theme::inkSoft()));
    auto* account = new FormGroup;
    m_who = plainLabel(QString(), Theme::text(14), Theme::inkSoft());
    m_plan = plainLabel(QString(), Theme::text(14), Theme::inkSoft());
    m_userRows << account->addRow(labelledRow(L("Zalogowano"), m_who));
    m_userRows << account->addRow(labelledRow(L("Plan"), m_plan));
    m_signOutButton = new DestructiveTextButton(L("Wyloguj"), [this] {
        if (m_signOut)
            m_signOut();
    });
    m_userRows << account->addRow(m_signOutButton);
    m_signedOut = plainLabel(L("Nie zalogowano."), Theme::text(14), Theme::ink());
    account->addRow(m_signedOut);
    layout->addWidget(account);
    layout->addSpacing(14);

    auto* notice = new FormGroup;
    auto* text = plainLabel(
        L("Na serwer Vessamoor trafia tylko: Twój e-mail z Apple, plan i dzienne liczniki "
          "(liczba nagrań, minuty, analizy). Nagrania, transkrypcje i notatki zostają na Twoim "
          "komputerze."),
        Theme::text(12), Theme::inkSoft(), true);
    notice->addRow(text);
    layout->addWidget(notice);
    layout->addStretch();

    setUser(user);
}

AccountSettings* AccountSettings::over(Account& account, QWidget* parent) {
    auto* view = new AccountSettings(
        account.user(), [&account] { account.signOut(); }, parent);
    connect(&account, &Account::changed, view, [view, &account] { view->setUser(account.user()); });
    return view;
}

void AccountSettings::setUser(const std::optional<Account::User>& user) {
    if (user) {
        m_who->setText(signedInAs(*user));
        m_plan->setText(planText(*user));
    }
    for (auto* row : m_userRows)
        row->setVisible(user.has_value());
    m_signedOut->parentWidget()->setVisible(!user);
    update();
}

QString AccountSettings::signedInAs(const Account::User& user) {
    // Fixed texts, the same in every language.
    return user.email.value_or(user.name.value_or(QStringLiteral("Apple ID")));
}

QString AccountSettings::planText(const Account::User& user) {
    return user.plan == u"pro" ? QStringLiteral("Pro") : QStringLiteral("Free (beta)");
}
