// The page's turn flow: the in-turn prompts, the activation with its payment and target,
// the end-of-turn resolution and the automatic end of a turn, the effect popups, the
// final-round notice and the game result. The flow keeps its own bookkeeping and one busy
// guard over all of them; the page mirrors the flags it reads (the table's end-of-turn
// card, the leave questions) into its state.
#include "app/turn_flow/turn_flow.h"
#include "app/vendral_page.h"

#include "services/app_settings.h"
#include "services/auth_service.h"
#include "services/sound_controller.h"
#include "services/vendral_client.h"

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
        hooks.recordGame = [self](int difference, const QString& opponents) {
            if (!self || !self->m_s.user) {
                return;
            }
            if (SignedInUserPtr updated = self->m_auth->updatePoints(self->m_s.user, difference, opponents)) {
                self->m_s.user = updated;
                QTimer::singleShot(0, self, [self] {
                    if (self) {
                        self->rebuild();
                    }
                });
            }
        };
        m_turnFlow = new TurnFlow(m_client, this, std::move(hooks), this);
        connect(m_turnFlow, &TurnFlow::changed, this, [this] {
            const auto mirrored = [this] {
                return std::tuple(m_s.handLimitPromptOpen, m_s.redrawAllPromptOpen, m_s.redrawPromptOpen,
                                  m_s.portalPlacementPromptOpen, m_s.swapPromptOpen, m_s.resultShown,
                                  m_s.twelveDialogOpen);
            };
            const auto before = mirrored();
            mirrorTurnFlow();
            // The page shows only the flags it mirrors: the same flags need no new frame.
            if (mirrored() == before) {
                return;
            }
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

void VendralPage::mirrorTurnFlow()
{
    const turn_flow::PromptFlags& flags = m_turnFlow->promptFlags();
    m_s.handLimitPromptOpen = flags.handLimit;
    m_s.redrawAllPromptOpen = flags.redrawAll;
    m_s.redrawPromptOpen = flags.redraw;
    m_s.portalPlacementPromptOpen = flags.portalPlacement;
    m_s.swapPromptOpen = flags.swap;
    m_s.resultShown = m_turnFlow->resultShown();
    m_s.twelveDialogOpen = m_turnFlow->finalRoundNoticeOpen();
}

// Step 12: the flow ends the turn by itself within its refresh (step 16), under the same
// record of sent requests as the table's resolve, so the two never both end one turn.
void VendralPage::refreshAutomaticEnd(const RoomPtr&, const PlayerPtr&) {}

// Steps 13 and 14 run inside the flow's refresh, in the same order.
void VendralPage::enqueueActivationPopups(const RoomPtr&, const PlayerPtr&) {}

void VendralPage::checkFinalRound(const RoomPtr&) {}

// Step 16, with the flow's own turn key, automatic end, popups and final-round rise.
void VendralPage::checkInTurnPrompts(const RoomPtr&, const PlayerPtr&)
{
    if (m_released) {
        return;
    }
    turnFlow().refresh();
    mirrorTurnFlow();
}

void VendralPage::flushActivationPopupQueue()
{
    if (!m_released) {
        turnFlow().flushPopups();
    }
}

void VendralPage::presentGameResult(const RoomPtr& room)
{
    if (m_released) {
        return;
    }
    turnFlow().presentGameResult(room);
    mirrorTurnFlow();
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
