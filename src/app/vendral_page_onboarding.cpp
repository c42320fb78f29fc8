// The first-run onboarding: the rules guide, then on request the practice game.
#include "app/vendral_page.h"

#include "app/vendral_page_texts.h"
#include "services/web_storage_impl.h"
#include "widgets/kit/modal_route_stack.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Until the illustrated guide is in: a full page with the guide's two buttons.
QWidget* buildGuidePage(const QString& startLabel)
{
    // The start button closes the route with true and the skip button with false. Both buttons
    // carry object names so they can be found by name.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("guidePage"));
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    // Auto-fill with a fixed window and text colour gives the page its own background instead of
    // the parent's.
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFF11141D));
    palette.setColor(QPalette::WindowText, QColor::fromRgba(0xFFFFE0A6));
    page->setPalette(palette);
    auto* layout = new QVBoxLayout(page);
    // The stretch pushes both buttons to the bottom of the page, with 24 pixels of spacing below
    // them.
    layout->addStretch();
    auto* start = new QPushButton(startLabel, page);
    start->setObjectName(QStringLiteral("guideStart"));
    auto* skip = new QPushButton(tr4(QStringLiteral("건너뛰기"), QStringLiteral("Skip"),
                                     QStringLiteral("スキップ"), QStringLiteral("跳过")),
                                 page);
    skip->setObjectName(QStringLiteral("guideSkip"));
    layout->addWidget(start, 0, Qt::AlignHCenter);
    layout->addWidget(skip, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    // The page is the context of both connections, so they end together with the page.
    QObject::connect(start, &QPushButton::clicked, page, [page] { closeModalRoute(page, true); });
    QObject::connect(skip, &QPushButton::clicked, page, [page] { closeModalRoute(page, false); });
    return page;
}

// The route's answer is returned as it is. An escape gives an empty optional rather than false.
QCoro::Task<std::optional<bool>> openGuide(QWidget* context, const QString& startLabel)
{
    QWidget* page = buildGuidePage(startLabel);
    ModalRouteOptions options;
    // A click outside the guide does not close it, so only the two buttons or escape end it.
    options.barrierDismissible = false;
    options.escapeDismisses = true; // the back action closes it without an answer
    options.placement = ModalRouteOptions::Placement::Centered;
    options.contentMargins = QMargins();
    return showModalRoute<bool>(context, page, options);
}
} // namespace

QCoro::Task<> VendralPage::runOnboarding()
{
    // onboardingStarted is set before the guide opens. This makes the onboarding run at most once
    // per page, even when a second call comes while the guide is still shown.
    if (m_s.onboardingStarted || m_released)
        co_return;
    m_s.onboardingStarted = true;
    QPointer<VendralPage> self(this);
    const QString label = tr4(PageTexts::learnByPlaying);
    const std::optional<bool> answer = co_await openGuide(this, label);
    // The practice game runs only on a true answer; skip and escape both count as false. The page
    // pointer is checked because the page may be gone after the wait, and m_practiceGame may be
    // empty.
    if (answer.value_or(false) && self && self->m_practiceGame)
        co_await self->m_practiceGame(self.data());
    // The flag is written whatever the answer, after any practice game has finished, and also when
    // the page no longer exists.
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
}
