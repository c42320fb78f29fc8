// The body outside any room: the home screen, its sign-in buttons and room actions.
#include "app/vendral_page.h"

#include "app/invite_link.h"
#include "services/vendral_client.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Until the home screen view is in: the same actions as plain controls.
struct HomeControls {
    QLabel* status;
    QLineEdit* code;
    QPushButton* join;
    QPushButton* create;
    QPushButton* google;
    QPushButton* apple;
    QPushButton* logout;
};
} // namespace

QWidget* VendralPage::buildHomeScreen()
{
    auto* home = new QWidget;
    home->setObjectName(QStringLiteral("homeScreen"));
    QPalette palette = home->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(0xFFFFE0A6));
    home->setPalette(palette);
    auto* layout = new QVBoxLayout(home);
    layout->addStretch();
    auto* status = new QLabel(home);
    status->setObjectName(QStringLiteral("homeStatus"));
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    layout->addWidget(status);
    auto* row = new QHBoxLayout;
    auto* code = new QLineEdit(home);
    code->setObjectName(QStringLiteral("homeRoomCode"));
    code->setMaxLength(12);
    auto* join = new QPushButton(QStringLiteral("Join"), home);
    join->setObjectName(QStringLiteral("homeJoin"));
    auto* create = new QPushButton(QStringLiteral("Create Room"), home);
    create->setObjectName(QStringLiteral("homeCreate"));
    row->addStretch();
    row->addWidget(code);
    row->addWidget(join);
    row->addWidget(create);
    row->addStretch();
    layout->addLayout(row);
    auto* signRow = new QHBoxLayout;
    auto* google = new QPushButton(QStringLiteral("Google"), home);
    google->setObjectName(QStringLiteral("homeGoogle"));
    auto* apple = new QPushButton(QStringLiteral("Apple"), home);
    apple->setObjectName(QStringLiteral("homeApple"));
    auto* logout = new QPushButton(QStringLiteral("Logout"), home);
    logout->setObjectName(QStringLiteral("homeLogout"));
    signRow->addStretch();
    signRow->addWidget(google);
    signRow->addWidget(apple);
    signRow->addWidget(logout);
    signRow->addStretch();
    layout->addLayout(signRow);
    layout->addStretch();

    connect(code, &QLineEdit::textEdited, this, [this](const QString& text) { m_s.roomCodeText = text; });
    connect(join, &QPushButton::clicked, this, [this] { joinRoomByCode(m_s.roomCodeText); });
    connect(create, &QPushButton::clicked, this, [this] { createRoom(); });
    connect(google, &QPushButton::clicked, this, [this] { signInWithGoogle(); });
    connect(apple, &QPushButton::clicked, this, [this] { signInWithApple(); });
    connect(logout, &QPushButton::clicked, this, [this] { signOut(); });
    return home;
}

void VendralPage::updateHomeScreen()
{
    auto* status = m_home->findChild<QLabel*>(QStringLiteral("homeStatus"));
    auto* code = m_home->findChild<QLineEdit*>(QStringLiteral("homeRoomCode"));
    const bool busy = m_s.signingIn || m_s.checkingSavedLogin;
    QString line = m_s.user
                       ? m_s.user->playerName() + QStringLiteral(" · ") + QString::number(m_s.user->points())
                       : QString();
    if (const auto& error = m_client->errorMessage())
        line += (line.isEmpty() ? QString() : QStringLiteral("\n")) + *error;
    else if (const auto& info = m_client->infoMessage())
        line += (line.isEmpty() ? QString() : QStringLiteral("\n")) + *info;
    status->setText(line);
    if (code->text() != m_s.roomCodeText)
        code->setText(m_s.roomCodeText);
    for (const char* name : {"homeGoogle", "homeApple"}) {
        auto* button = m_home->findChild<QPushButton*>(QLatin1String(name));
        button->setEnabled(!busy);
        button->setVisible(!m_s.user);
    }
    m_home->findChild<QPushButton*>(QStringLiteral("homeLogout"))->setVisible(m_s.user != nullptr);
    const bool connecting = m_client->isConnecting();
    m_home->findChild<QPushButton*>(QStringLiteral("homeJoin"))->setEnabled(!connecting);
    m_home->findChild<QPushButton*>(QStringLiteral("homeCreate"))->setEnabled(!connecting);
}

QCoro::Task<> VendralPage::createRoom()
{
    QPointer<VendralPage> self(this);
    const bool makePublic = m_s.makePublic;
    const int maxPlayers = m_s.maxPlayers;
    const bool connected = co_await connectSignedInUser();
    if (connected && self)
        self->m_client->createRoom(makePublic, maxPlayers);
}

QCoro::Task<> VendralPage::joinRoomByCode(QString code)
{
    code = code.trimmed().toUpper();
    if (!isRoomCode(code))
        co_return;
    QPointer<VendralPage> self(this);
    const bool connected = co_await connectSignedInUser();
    if (connected && self)
        self->m_client->joinRoom(code);
}
