/*
 * Runs the first-start guide at most once per controller: run shows the guide as a full-page modal
 * route, and only its main button goes on to the practice game the page supplies. Once the guide
 * and any practice game are done, the "tutorial_seen" setting is written true whatever the answer
 * was. playPracticeGame starts the same practice game without the guide.
 */
#include "app/page/page_onboarding.h"

#include "app/vendral_page_texts.h"
#include "services/settings/web_storage_impl.h"
#include "widgets/guide/tutorial_screen.h"
#include "widgets/kit/modal_route_stack.h"

namespace {
// The guide as a full page; the answer is true from its main button, false from Skip, and
// none from the back action.
QCoro::Task<std::optional<bool>> openGuide(QWidget* context, const QString& startLabel)
{
    auto* guide = new TutorialScreen;
    guide->setObjectName(QStringLiteral("onboardingGuide"));
    TutorialScreenProps props;
    props.startLabel = startLabel;
    // Each button closes the route with its own answer; the back action closes it with none, which
    // run treats like Skip.
    props.onStart = [guide] { closeModalRoute(guide, true); };
    props.onSkip = [guide] { closeModalRoute(guide, false); };
    guide->setProps(std::move(props));
    return showModalRoute<bool>(context, guide, ModalRouteOptions::fullPage());
}
} // namespace

PageOnboarding::PageOnboarding(QWidget* context, QObject* parent) : QObject(parent), m_context(context) {}

QCoro::Task<> PageOnboarding::run()
{
    if (m_started || m_released || !m_context)
        co_return;
    m_started = true;
    QPointer<PageOnboarding> self(this);
    const QString label = tr4(PageTexts::learnByPlaying);
    const std::optional<bool> answer = co_await openGuide(m_context, label);
    // The controller or its context may be gone after the guide closes, so both are checked before
    // the practice game starts.
    if (answer.value_or(false) && self && self->m_practiceGame && self->m_context)
        co_await self->m_practiceGame(self->m_context.data());
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
}

void PageOnboarding::playPracticeGame()
{
    if (m_practiceGame && m_context)
        QCoro::connect(m_practiceGame(m_context), this, [] {});
}
