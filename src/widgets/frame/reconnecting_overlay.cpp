/*
 * Supplies the room veil's texts while reconnecting, with a seconds countdown in the detail line.
 * setSecondsLeft rebuilds the texts only when the value changes.
 */
#include "widgets/frame/reconnecting_overlay.h"

ReconnectingOverlay::ReconnectingOverlay(int secondsLeft, QWidget* parent)
    : RoomVeilOverlay(parent), m_secondsLeft(secondsLeft)
{
    setObjectName(QStringLiteral("ReconnectingOverlay"));
    refreshTexts();
}

void ReconnectingOverlay::setSecondsLeft(int secondsLeft)
{
    if (secondsLeft == m_secondsLeft) {
        return;
    }
    m_secondsLeft = secondsLeft;
    refreshTexts();
}

QString ReconnectingOverlay::buildTitle() const
{
    return pickText(AppLocalizations::of(), QStringLiteral("네트워크를 다시 연결 중입니다"),
                    QStringLiteral("Reconnecting to network"), QStringLiteral("ネットワークに再接続中"),
                    QStringLiteral("正在重新连接网络"));
}

QString ReconnectingOverlay::buildDetail() const
{
    // The number is placed differently in each language: before the words in two of them, and
    // inside the sentence in the other two.
    const QString n = QString::number(m_secondsLeft);
    return pickText(AppLocalizations::of(), n + QStringLiteral("초 남았습니다."),
                    n + QStringLiteral("s remaining."), QStringLiteral("残り") + n + QStringLiteral("秒。"),
                    QStringLiteral("剩余 ") + n + QStringLiteral(" 秒。"));
}
