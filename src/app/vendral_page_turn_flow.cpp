// The page's turn flow: the in-turn prompts, the activation with its payment and target,
// the end-of-turn resolution and the automatic end of a turn, the effect popups, the
// final-round notice and the game result. The flow keeps its own bookkeeping and one busy
// guard over all of them; the page asks it what the table's end-of-turn card and the leave
// questions need.
#include "app/turn_flow/room_dialogs.h"
#include "app/turn_flow/turn_flow.h"
#include "app/vendral_page.h"

#include "app/page/page_session.h"
#include "services/account/auth_service.h"
#include "services/session/vendral_client.h"
#include "services/settings/app_settings.h"
#include "services/sound/sound_controller.h"

#include <QTimer>

#include <tuple>

TurnFlow& VendralPage::turnFlow()
{
    if (m_turnFlow == nullptr) {
        QPointer<VendralPage> self(this);
        TurnFlowHooks hooks;
        hooks.playSound = [](TurnFlowSound sound) {
            VendralSoundController& sounds = VendralSoundController::instance();
            switch (sound) {
            case TurnFlowSound::Win:
                sounds.playWin();
                break;
            case TurnFlowSound::Lost:
                sounds.playLost();
                break;
            case TurnFlowSound::Warning:
                sounds.playWarning();
                break;
            }
        };
        hooks.showActivationPopup = [] { return AppSettings::showActivationPopup(); };
        hooks.roomDialogs = m_roomDialogs;
        hooks.recordGame = [self](int difference, const QString& opponents) {
            if (!self || !self->m_session->user()) {
                return;
            }
            if (SignedInUserPtr updated =
                    self->m_auth->updatePoints(self->m_session->user(), difference, opponents)) {
                self->m_session->setUser(updated);
                QTimer::singleShot(0, self, [self] {
                    if (self) {
                        self->rebuild();
                    }
                });
            }
        };
        m_turnFlow = new TurnFlow(m_client, this, std::move(hooks), this);
        connect(m_turnFlow, &TurnFlow::changed, this, [this] {
            const std::pair<bool, bool> flags{turnFlowHidesEndOfTurnCard(), turnFlowResultShown()};
            if (flags == m_turnFlowFlagsShown) {
                return;
            }
            m_turnFlowFlagsShown = flags;
            // After the current step: a change inside the refresh is rebuilt by its last step.
            QTimer::singleShot(0, this, [this] {
                if (!m_released) {
                    rebuild();
                }
            });
        });
    }
    return *m_turnFlow;
}

void VendralPage::presentGameResult(const RoomPtr& room)
{
    if (m_released) {
        return;
    }
    turnFlow().presentGameResult(room);
}

bool VendralPage::turnFlowHidesEndOfTurnCard() const
{
    return m_turnFlow && m_turnFlow->hidesEndOfTurnCard();
}

bool VendralPage::turnFlowResultShown() const
{
    return m_turnFlow && m_turnFlow->resultShown();
}

void VendralPage::activateWithDialog(int portalIndex, const std::optional<QString>& targetPlayerId)
{
    if (!m_released) {
        turnFlow().activate(portalIndex, targetPlayerId);
    }
}

void VendralPage::resolveEndOfTurnPrompt()
{
    if (!m_released) {
        turnFlow().resolveEndOfTurn();
    }
}
