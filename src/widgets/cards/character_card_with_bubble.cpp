/*
 * A tappable character card that paints its face and, while selected, shows a speech bubble with
 * the card's name, cost, points, diamonds and any ability in an overlay covering the whole window.
 * setProps drives the bubble: only a change of selected shows or hides it. showBubble creates the
 * overlay hidden and reveals it on the next event-loop turn, and only if the card is still
 * selected and that overlay is still the current one. The overlay filters move, resize, show and
 * hide events on the card and its ancestors up to the window, and places the bubble again through
 * follow(). A release anywhere on the overlay runs the card's tap action.
 */
#include "widgets/cards/character_card_with_bubble.h"

#include "l10n/app_localizations.h"
#include "logic/abilities.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kSelectedBrown = QColor::fromRgba(Palette::brown);
constexpr double kCardWidth = 76;
constexpr double kBubbleWidth = 240;
constexpr double kShadowRoom = 12; // around the outline, for its shadow (× scale)

const LocalizedText kCost{QStringLiteral("비용"), QStringLiteral("Cost"), QStringLiteral("コスト"),
                          QStringLiteral("费用")};
const LocalizedText kPoints{QStringLiteral("점수"), QStringLiteral("Points"), QStringLiteral("得点"),
                            QStringLiteral("分数")};
const LocalizedText kDiamonds{QStringLiteral("다이아몬드"), QStringLiteral("Diamonds"),
                              QStringLiteral("ダイヤ"), QStringLiteral("钻石")};

ElidedLabel* bubbleLine(const QString& text, double size, int weight, QRgb color, QWidget* parent)
{
    auto* label = new ElidedLabel(text, parent);
    label->setTextFont(appFont(size, weight));
    label->setColor(QColor::fromRgba(color));
    label->setMaxLines(0);
    return label;
}

// The speech bubble: the outline painted around a column of the card's texts.
class CharacterBubble : public QWidget {
public:
    CharacterBubble(const CharacterCard& card, double scale, QWidget* parent)
        : QWidget(parent), m_scale(scale)
    {
        const double s = scale;
        const double room = kShadowRoom * s;
        const AppLocalizations& l10n = AppLocalizations::of();
        auto* column = new QVBoxLayout(this);
        // The extra 12 × scale in the bottom margin leaves room for the tail, which outlineBox
        // takes away again from the outline's height.
        column->setContentsMargins(int(room + 16 * s), int(room + 16 * s), int(room + 16 * s),
                                   int(room + 24 * s + 12 * s));
        column->setSpacing(0);
        column->addWidget(bubbleLine(card.name, 18 * s, 900, Palette::ink, this));
        column->addSpacing(int(8 * s));
        column->addWidget(bubbleLine(pickText(l10n, kCost) + QStringLiteral(": ") + costLabel(card, l10n),
                                     14 * s, 700, Palette::brown, this));
        column->addSpacing(int(2 * s));
        column->addWidget(bubbleLine(pickText(l10n, kPoints) + QLatin1Char(' ') +
                                         QString::number(card.points) + QStringLiteral(" · ") +
                                         pickText(l10n, kDiamonds) + QLatin1Char(' ') +
                                         QString::number(card.diamonds),
                                     13 * s, 400, Palette::bubbleText, this));
        const QString ability = abilityLabel(card, l10n);
        if (!ability.isEmpty()) {
            column->addSpacing(int(8 * s));
            auto* divider = new QWidget(this);
            divider->setObjectName(QStringLiteral("BubbleDivider"));
            // The divider is at least one pixel tall; at scale 1.6 it is lround(1.6) = 2.
            divider->setFixedHeight(std::max(1, int(std::lround(s))));
            divider->setAutoFillBackground(true);
            QPalette p = divider->palette();
            p.setColor(QPalette::Window, QColor::fromRgba(Palette::tan));
            divider->setPalette(p);
            column->addWidget(divider);
            column->addSpacing(int(8 * s));
            auto* label = bubbleLine(ability, 13 * s, 500, Palette::bubbleText, this);
            label->setLineHeight(1.4);
            column->addWidget(label);
        }
        // Width at scale 1 is ceil(240 + 24) = 264. The height is then computed for that width, so
        // wrapped lines get their full height.
        const int width = int(std::ceil((kBubbleWidth + 2 * kShadowRoom) * s));
        setFixedWidth(width);
        setFixedHeight(column->totalHeightForWidth(width));
        // Clicks pass through the bubble to the overlay beneath, where a release counts as a tap.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setTailOffset(double offset)
    {
        m_tailOffset = offset;
        update();
    }
    // The outline's box inside this view.
    QRectF outlineBox() const
    {
        const double room = kShadowRoom * m_scale;
        // At scale 1 and width 264, the outline box starts at (12,12) and is 240 wide. The shadow
        // room is taken from both sides, and 12 more is taken from the bottom for the tail.
        return QRectF(room, room, width() - 2 * room, height() - 2 * room - 12 * m_scale);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF box = outlineBox();
        // The outline path is built from the origin, so the painter is moved to the outline box
        // first.
        painter.translate(box.topLeft());
        paintBubbleOutline(painter, box.size(), m_tailOffset, m_scale);
    }

private:
    double m_scale;
    double m_tailOffset = 0;
};

} // namespace

CharacterCardWithBubble::CharacterCardWithBubble(Props props, QWidget* parent) : TappableCard(parent)
{
    m_props.selected = props.selected; // built already selected: no bubble yet
    // Because selected already equals the incoming value, setProps sees no change and neither
    // shows nor hides a bubble.
    setProps(std::move(props));
}

CharacterCardWithBubble::~CharacterCardWithBubble()
{
    // The overlay is a child of the window, not of this card, so it would outlive the card unless
    // removed here.
    hideBubble();
}

void CharacterCardWithBubble::setProps(Props props)
{
    // Read before the move, because only a change in selected shows or hides the bubble.
    const bool wasSelected = m_props.selected;
    m_props = std::move(props);
    const double s = m_props.scale;
    // At scale 1 the card is 76 wide and ceil(76 / kCharacterDeckRatio) tall, matching the box
    // paintEvent draws.
    setFixedSize(int(std::ceil(kCardWidth * s)), int(std::ceil(kCardWidth * s / kCharacterDeckRatio)));
    setActions(m_props.onTap, {});
    if (m_props.selected != wasSelected) {
        if (m_props.selected) {
            showBubble();
        } else {
            hideBubble();
        }
    }
    update();
}

void CharacterCardWithBubble::showBubble()
{
    // Any earlier overlay is removed first, so at most one overlay per card exists.
    hideBubble();
    // No card data, or a card that is its own top-level window, gets no bubble.
    if (!m_props.card || window() == this) {
        return;
    }
    auto* overlay = new CharacterBubbleOverlay(this, *m_props.card, m_props.scale, m_props.onTap, window());
    overlay->hide();
    m_bubble = overlay;
    // Shown after the frame, and only if the card is still selected then.
    QPointer<CharacterCardWithBubble> self(this);
    QPointer<CharacterBubbleOverlay> entry(overlay);
    QTimer::singleShot(0, this, [self, entry] {
        // Does nothing if the card or overlay was destroyed, the card was deselected, or a newer
        // showBubble replaced this overlay in the meantime.
        if (!self || !entry || !self->m_props.selected || self->m_bubble != entry) {
            return;
        }
        entry->show();
        entry->raise();
    });
}

void CharacterCardWithBubble::hideBubble()
{
    if (m_bubble) {
        m_bubble->hide();
        // deleteLater postpones destruction. This can run inside the overlay's own
        // mouseReleaseEvent through the tap action.
        m_bubble->deleteLater();
    }
    m_bubble = nullptr;
}

void CharacterCardWithBubble::paintEvent(QPaintEvent*)
{
    const double s = m_props.scale;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, kCardWidth * s, kCardWidth * s / kCharacterDeckRatio);
    if (m_props.selected) {
        // Only a selected card gets the brown glow, at 40% opacity and an 8 × scale blur.
        paintBoxShadow(painter, box, 8 * s,
                       BoxShadow{withOpacity(kSelectedBrown, 0.4), QPointF(), 8 * s, 2 * s});
    }
    // At scale 1 the face sits 2 inside the card with radius 6. The 2-wide border pen centred 1
    // inside covers exactly the ring between the card edge and the face.
    const QRectF inner = box.adjusted(2 * s, 2 * s, -2 * s, -2 * s);
    if (m_props.card && m_props.card->imageAsset && !m_props.card->imageAsset->isEmpty()) {
        paintCharacterFace(painter, inner, m_props.card->imageAsset, 6 * s, ImageFit::Cover, this);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(Palette::noFaceFill));
        painter.drawRoundedRect(inner, 6 * s, 6 * s);
    }
    painter.setBrush(Qt::NoBrush);
    // A transparent pen keeps the geometry the same whether the card is selected or not.
    painter.setPen(QPen(m_props.selected ? kSelectedBrown : QColor(Qt::transparent), 2 * s));
    painter.drawRoundedRect(box.adjusted(s, s, -s, -s), 8 * s, 8 * s);
    if (isPressed()) {
        paintPressedWash(painter, box, 8 * s);
    }
}

CharacterBubbleOverlay::CharacterBubbleOverlay(QWidget* card, const CharacterCard& info, double scale,
                                               std::function<void()> onTapOutside, QWidget* window)
    : QWidget(window), m_card(card), m_scale(scale), m_onTapOutside(std::move(onTapOutside))
{
    setObjectName(QStringLiteral("CharacterBubbleOverlay"));
    m_bubble = new CharacterBubble(info, scale, this);
    // Covers the whole window so a tap anywhere outside the bubble reaches this overlay.
    setGeometry(window->rect());
    // Follow the card and the window: every ancestor's move or resize moves the card.
    for (QWidget* w = card; w != nullptr; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched << w;
        if (w == window) {
            break;
        }
    }
    follow();
}

void CharacterBubbleOverlay::follow()
{
    QWidget* window = parentWidget();
    if (!m_card || window == nullptr) {
        return;
    }
    // The overlay is resized to the window again, because the window may have been resized since
    // the last call.
    setGeometry(window->rect());
    const double s = m_scale;
    const double w = kBubbleWidth * s;
    const QPoint cardTopLeft = m_card->mapTo(window, QPoint(0, 0));
    m_shift = bubbleShift(cardTopLeft.x(), m_card->width(), w, window->width());
    auto* bubble = static_cast<CharacterBubble*>(m_bubble);
    // The tail moves opposite to the bubble's shift, so the tip stays over the card's centre. A
    // card at x 10 with width 76 has its centre at 48; a shift of 80 puts the outline centre at
    // 128 and the tail tip at 128 - 80 = 48.
    bubble->setTailOffset(-m_shift);
    const QRectF box = bubble->outlineBox();
    // The outline's bottom centre on the card's top centre, moved by (shift, -10 × scale).
    const double centreX = cardTopLeft.x() + m_card->width() / 2.0 + m_shift;
    // The outline's bottom sits 10 × scale above the card, so the tail, 12 × scale long, ends 2 ×
    // scale below the card's top edge.
    const double bottom = cardTopLeft.y() - 10 * s;
    bubble->move(int(std::lround(centreX - box.center().x())), int(std::lround(bottom - box.bottom())));
    // The bubble hides with the card, since Show and Hide events on the card or its ancestors also
    // call follow().
    bubble->setVisible(m_card->isVisible());
}

bool CharacterBubbleOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show ||
        event->type() == QEvent::Hide) {
        // Only events on the watched card and its ancestors move the bubble; the overlay's own
        // events are ignored.
        if (watched != this) {
            follow();
        }
    }
    // The base class decides delivery, so watched widgets still receive their events.
    return QWidget::eventFilter(watched, event);
}

void CharacterBubbleOverlay::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press gives this overlay the matching release and keeps the press from
    // reaching widgets beneath.
    event->accept();
}

void CharacterBubbleOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (m_onTapOutside) {
        // A copy is run, so the call does not depend on the member staying intact while it runs.
        const std::function<void()> action = m_onTapOutside;
        action();
    }
}
