// The body in a room: the game table, built from the session's room on every rebuild.
#include "app/vendral_page.h"

#include "services/vendral_client.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Until the game table is in: the room's code, phase and seats, and the lobby actions.
QWidget* VendralPage::buildGameTable()
{
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("gameTable"));
    QPalette palette = table->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(0xFFFFE0A6));
    table->setPalette(palette);
    auto* layout = new QVBoxLayout(table);
    auto* info = new QLabel(table);
    info->setObjectName(QStringLiteral("tableInfo"));
    info->setAlignment(Qt::AlignCenter);
    layout->addWidget(info, 1);
    auto* addBot = new QPushButton(QStringLiteral("Add bot"), table);
    addBot->setObjectName(QStringLiteral("tableAddBot"));
    auto* start = new QPushButton(QStringLiteral("Start"), table);
    start->setObjectName(QStringLiteral("tableStart"));
    auto* leave = new QPushButton(QStringLiteral("Leave"), table);
    leave->setObjectName(QStringLiteral("tableLeave"));
    layout->addWidget(addBot, 0, Qt::AlignHCenter);
    layout->addWidget(start, 0, Qt::AlignHCenter);
    layout->addWidget(leave, 0, Qt::AlignHCenter);
    connect(addBot, &QPushButton::clicked, this, [this] { m_client->addBot(QStringLiteral("normal")); });
    connect(start, &QPushButton::clicked, this, [this] { m_client->startGame(); });
    connect(leave, &QPushButton::clicked, this, [this] { handleLeaveRoom(); });
    return table;
}

void VendralPage::updateGameTable(const RoomPtr& room)
{
    auto* info = m_table->findChild<QLabel*>(QStringLiteral("tableInfo"));
    QStringList lines{room->roomCode + QStringLiteral(" · ") + room->phase};
    for (const PlayerPtr& seat : room->players)
        lines << seat->name + (seat->isBot ? QStringLiteral(" (bot)") : QString()) +
                     (seat->isCurrentTurn ? QStringLiteral(" ◀") : QString());
    if (const auto& error = m_client->errorMessage())
        lines << *error;
    info->setText(lines.join(QLatin1Char('\n')));
}
