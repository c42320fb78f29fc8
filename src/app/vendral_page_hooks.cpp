// Steps of the page whose screens and flows come later. Each keeps its place in the
// page's order (the refresh calls them where they belong); the files that bring the
// flows replace these bodies.
#include "app/vendral_page.h"

#include "services/vendral_client.h"
#include "widgets/kit/end_drawer.h"

#include <QLabel>
#include <QVBoxLayout>

void VendralPage::refreshPublicRooms() {}

void VendralPage::notifyIncomingChat(const RoomPtr&) {}

void VendralPage::onFriendOnline(const FriendProfilePtr&) {}

void VendralPage::onFriendInvite(const FriendInvitePtr&) {}

void VendralPage::onFriendRequest(const FriendProfilePtr&) {}

void VendralPage::onNoteReceived(const NotePtr&) {}

QWidget* VendralPage::buildEndDrawerContent(const RoomPtr&)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("drawerContent"));
    auto* layout = new QVBoxLayout(content);
    auto* chat = new QLabel(content);
    chat->setObjectName(QStringLiteral("drawerChat"));
    chat->setWordWrap(true);
    chat->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QPalette palette = chat->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(0xFFFFE0A6));
    chat->setPalette(palette);
    layout->addWidget(chat, 1);
    return content;
}

void VendralPage::updateEndDrawerContent(const RoomPtr& room)
{
    QWidget* content = m_drawer->content();
    if (!content || !room)
        return;
    if (auto* chat = content->findChild<QLabel*>(QStringLiteral("drawerChat"))) {
        QStringList lines;
        for (const ChatMessagePtr& line : room->chat)
            lines << line->name + QStringLiteral(": ") + line->text;
        chat->setText(lines.join(QLatin1Char('\n')));
    }
}

void VendralPage::showRankings() {}

void VendralPage::showSettings() {}

void VendralPage::showNotesInbox() {}

void VendralPage::switchToPublicRoom(const QString&) {}

QWidget* VendralPage::lobbyPublicRoomsSection(const QString&)
{
    return nullptr;
}

void VendralPage::composeNoteTo(const QString&, const QString&, const std::optional<QString>&) {}
