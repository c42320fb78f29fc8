/*
 * Builds the tutorial's footer bar: a gold start button with a play icon and, below it, an
 * optional text-only skip button. setActions stores the callbacks and the optional start label and
 * rebuilds the texts. It shows the skip button and its 6 gap only when a skip callback is set.
 * resizeEvent limits the start button's width to the bar less its side margins, capped at
 * kTutorialFooterMaxWidth. paintEvent draws the translucent bar, its top line and the start
 * button's shadow.
 */
#include "widgets/guide/tutorial_footer.h"

#include "widgets/guide/tutorial_layout.h"
#include "widgets/guide/tutorial_panels.h"
#include "widgets/guide/tutorial_texts.h"
#include "widgets/home/home_button.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/palette.h"

#include <QPainter>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QColor kBar = withOpacity(QColor::fromRgba(Palette::guideFooterBar), 0.93);
const QColor kButtonGold = QColor::fromRgba(Palette::guideFooterButton);
const QColor kButtonText = QColor::fromRgba(Palette::guideFooterButtonText);
const QColor kSkipText = QColor::fromRgba(Palette::guideFooterSkipText);
constexpr double kPlayIcon = 24;
constexpr int kSkipGap = 6;
} // namespace

TutorialFooter::TutorialFooter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TutorialFooter"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Takes all the width it is given, while its height stays fixed at what the layout needs.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMarginH, kMarginTop, kMarginH, kMarginBottom);
    column->setSpacing(0);

    m_start = new HomeButton;
    m_start->setObjectName(QStringLiteral("TutorialStartButton"));
    HomeButtonLook gold;
    gold.fill = kButtonGold;
    gold.content = kButtonText;
    gold.radius = 8;
    gold.padding = QMarginsF(16, 16, 16, 16);
    gold.font = appFont(18, 900);
    m_start->setLook(gold);
    m_start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_start->setLeading(
        [](QPainter& painter, const QRectF& box) {
            paintMaterialIcon(painter, box, materialIconCodepoint(QStringLiteral("play_arrow")), kButtonText,
                              kPlayIcon);
        },
        QSizeF(kPlayIcon, kPlayIcon), 8);
    column->addWidget(m_start, 0, Qt::AlignHCenter);

    // The spacer has zero height until a skip callback exists, so no gap is left while the skip
    // button is hidden.
    m_skipGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addItem(m_skipGap);
    m_skip = new HomeButton;
    m_skip->setObjectName(QStringLiteral("TutorialSkipButton"));
    HomeButtonLook text;
    text.content = kSkipText;
    text.padding = QMarginsF(12, 8, 12, 8);
    text.font = appFont(15, 600);
    text.minHeight = 36;
    m_skip->setLook(text);
    column->addWidget(m_skip, 0, Qt::AlignHCenter);

    // Callbacks may be empty; a click then does nothing.
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        if (m_onStart) {
            m_onStart();
        }
    });
    connect(m_skip, &QAbstractButton::clicked, this, [this] {
        if (m_onSkip) {
            m_onSkip();
        }
    });
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] { retranslate(); });
    // Starts with no actions: the skip button is hidden, and the start button gets whatever
    // tutorialStartLabel returns when no custom label is given.
    setActions({}, std::nullopt, {});
}

void TutorialFooter::setActions(std::function<void()> onStart, const std::optional<QString>& startLabel,
                                std::function<void()> onSkip)
{
    m_onStart = std::move(onStart);
    m_startLabel = startLabel;
    m_onSkip = std::move(onSkip);
    const bool skip = bool(m_onSkip);
    m_skip->setVisible(skip);
    // For example, with onSkip set the spacer becomes 6 high and without it 0, so the start button
    // then sits directly on the bottom margin.
    m_skipGap->changeSize(0, skip ? kSkipGap : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // changeSize does not invalidate the layout by itself, so the layout is asked to recompute.
    layout()->invalidate();
    retranslate();
}

void TutorialFooter::retranslate()
{
    const AppLocalizations& l10n = AppLocalizations::of();
    // The custom label, if any, is handed to tutorialStartLabel together with the active
    // localizations.
    m_start->setText(tutorialStartLabel(l10n, m_startLabel));
    m_skip->setText(pickText(l10n, TutorialTexts::skip));
    // The font family follows the language too (Han glyphs differ by language).
    HomeButtonLook look = m_start->look();
    look.font = appFont(18, 900);
    m_start->setLook(look);
    HomeButtonLook skipLook = m_skip->look();
    skipLook.font = appFont(15, 600);
    m_skip->setLook(skipLook);
    updateGeometry();
}

void TutorialFooter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The start button's width is the bar width less both side margins, capped at
    // kTutorialFooterMaxWidth and never below 0 on a very narrow bar.
    m_start->setFixedWidth(std::max(0, std::min(int(kTutorialFooterMaxWidth), width() - 2 * kMarginH)));
}

void TutorialFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBar);
    // A one-pixel white line at 12 % marks the top edge of the bar.
    painter.fillRect(QRectF(0, 0, width(), 1), withOpacity(Qt::white, 0.12));
    // The raised button's shadow falls on the bar, outside the button's own area.
    if (m_start->isVisible()) {
        // The shadow follows the button's current geometry; while the button is hidden, no shadow
        // is drawn.
        paintBoxShadows(painter, QRectF(m_start->geometry()), 8, elevationShadows(8));
    }
}
