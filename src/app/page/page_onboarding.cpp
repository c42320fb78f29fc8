#include "app/page/page_onboarding.h"

#include "app/vendral_page_texts.h"
#include "services/settings/web_storage_impl.h"
#include "widgets/guide/tutorial_screen.h"
#include "widgets/kit/modal_route_stack.h"

#include <QEvent>

namespace {
// Keeps a route's content at the size of the route (a full page).
class FillRoute : public QObject {
public:
    explicit FillRoute(QWidget* content) : QObject(content), m_content(content)
    {
        content->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_content && event->type() == QEvent::ParentChange && m_content->parentWidget()) {
            m_content->parentWidget()->installEventFilter(this);
            m_content->setGeometry(m_content->parentWidget()->rect());
        } else if (watched == m_content->parentWidget() && event->type() == QEvent::Resize) {
            m_content->setGeometry(m_content->parentWidget()->rect());
        }
        return false;
    }

private:
    QWidget* m_content;
};

// The guide as a full page; the answer is true from its main button, false from Skip, and
// none from the back action.
QCoro::Task<std::optional<bool>> openGuide(QWidget* context, const QString& startLabel)
{
    auto* guide = new TutorialScreen;
    guide->setObjectName(QStringLiteral("onboardingGuide"));
    TutorialScreenProps props;
    props.startLabel = startLabel;
    props.onStart = [guide] { closeModalRoute(guide, true); };
    props.onSkip = [guide] { closeModalRoute(guide, false); };
    guide->setProps(std::move(props));
    new FillRoute(guide);
    ModalRouteOptions options;
    options.barrierDismissible = false;
    options.escapeDismisses = true;
    options.barrierColor = Qt::transparent;
    options.placement = ModalRouteOptions::Placement::Free;
    return showModalRoute<bool>(context, guide, options);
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
    if (answer.value_or(false) && self && self->m_practiceGame && self->m_context)
        co_await self->m_practiceGame(self->m_context.data());
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
}

void PageOnboarding::playPracticeGame()
{
    if (m_practiceGame && m_context)
        QCoro::connect(m_practiceGame(m_context), this, [] {});
}
