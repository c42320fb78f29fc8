/*
 * Lays out and paints the end-of-turn prompt card: a slate panel with a centred, word-wrapped
 * title and message over a painted filled button, all inside a margin left for the shadow.
 * heightForWidth, place and paintEvent each work out the same stack again from the current copy:
 * padding, title, a 6 gap, message, a 10 gap, the button, padding. A change to any spacing must be
 * made in all three. A press on the card body and the button's action both end in resolve.
 */
#include "widgets/table/end_of_turn_prompt_card.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/table/table_controls.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kPadX = 20;
constexpr double kPadY = 14;
constexpr double kButtonHeight = 40;

QFont titleFont()
{
    return appFont(15, 800);
}
QFont messageFont()
{
    return appFont(13, 600);
}

// The button's look carries its font, whose CJK family is the active language's: it is taken
// again with every copy, so a card kept across a change of language draws its label in the
// new language's glyph forms (Japanese and Korean draw some of the same characters otherwise).
TableFilledButton::Look buttonLook()
{
    TableFilledButton::Look look;
    look.background = argb(Palette::skyBlue);
    look.foreground = argb(Palette::endOfTurnButtonText);
    look.elevation = 1;
    look.radius = kButtonHeight / 2;
    look.horizontalPadding = 18;
    look.height = kButtonHeight;
    look.font = appFont(14, 700);
    return look;
}

// The text is laid out in a box 10000 tall so only its width wraps it; the width is held to at
// least 1 so a card narrower than its padding can still be measured.
double textHeight(const QFont& font, const QString& text, double width)
{
    const QFontMetricsF fm(font);
    return fm
        .boundingRect(QRectF(0, 0, std::max(1.0, width), 10000), Qt::AlignHCenter | Qt::TextWordWrap, text)
        .height();
}

} // namespace

// The card starts hidden; the panel shows it when a prompt applies.
EndOfTurnPromptCard::EndOfTurnPromptCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EndOfTurnPromptCard"));
    setCursor(Qt::PointingHandCursor);
    // A painted button: the label is plain text (an "&" in it is no shortcut mark).
    m_button = new TableFilledButton(this);
    m_button->setLook(buttonLook());
    // The button's action and a tap on the card body both go through resolve, so both run the same
    // handler.
    m_button->setAction([this] { resolve(); });
    hide();
}

void EndOfTurnPromptCard::setCopy(const EndOfTurnPromptCopy& copy)
{
    m_copy = copy;
    m_button->setLook(buttonLook());
    // The text is set after the look so the label is measured with the look's font.
    m_button->setText(copy.confirmLabel);
    // The button's top depends on the new title and message heights, so it is placed again.
    place();
    update();
}

QRectF EndOfTurnPromptCard::cardRect() const
{
    return QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

int EndOfTurnPromptCard::heightForWidth(int width) const
{
    // For a view 384 wide: 384 - 24 - 40 = 320 for the text.
    const double inner = width - 2 * kShadowMargin - 2 * kPadX;
    return 2 * kShadowMargin +
           int(std::ceil(kPadY + textHeight(titleFont(), m_copy.title, inner) + 6 +
                         textHeight(messageFont(), m_copy.message, inner) + 10 + kButtonHeight + kPadY));
}

void EndOfTurnPromptCard::resizeEvent(QResizeEvent*)
{
    place();
}

void EndOfTurnPromptCard::place()
{
    const QRectF box = cardRect();
    const double inner = box.width() - 2 * kPadX;
    // The button starts just below the message, after the same gaps heightForWidth counts.
    const double top = box.top() + kPadY + textHeight(titleFont(), m_copy.title, inner) + 6 +
                       textHeight(messageFont(), m_copy.message, inner) + 10;
    // The button is its hinted width plus 24, capped at the text width, and centred: an inner
    // width of 320 and a hint of 150 give 174 wide, starting 87 left of the centre.
    const int w = std::min(int(inner), m_button->sizeHint().width() + 24);
    m_button->setGeometry(int(box.center().x() - w / 2.0), int(top), w, int(kButtonHeight));
}

void EndOfTurnPromptCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = cardRect();
    paintPanel(p, box,
               PanelStyle{argb(Palette::slate), argb(Palette::skyBlue), 1.5, 16, elevationShadows(8)});
    const double inner = box.width() - 2 * kPadX;
    const double titleH = textHeight(titleFont(), m_copy.title, inner);
    p.setPen(Qt::white);
    p.setFont(titleFont());
    p.drawText(QRectF(box.left() + kPadX, box.top() + kPadY, inner, titleH),
               Qt::AlignHCenter | Qt::TextWordWrap, m_copy.title);
    p.setPen(withOpacity(Qt::white, 0.88));
    p.setFont(messageFont());
    p.drawText(QRectF(box.left() + kPadX, box.top() + kPadY + titleH + 6, inner,
                      textHeight(messageFont(), m_copy.message, inner)),
               Qt::AlignHCenter | Qt::TextWordWrap, m_copy.message);
}

void EndOfTurnPromptCard::mousePressEvent(QMouseEvent* event)
{
    // Only a press on the card itself is accepted; one on the shadow's margin is ignored and
    // passes on to the widgets beneath, so no release arrives here for it.
    event->setAccepted(cardRect().contains(event->position()));
}

void EndOfTurnPromptCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the card before its release does not resolve.
    if (cardRect().contains(event->position()))
        resolve();
}

void EndOfTurnPromptCard::resolve()
{
    if (m_onResolve) {
        // The handler is copied before the call, so a handler that calls setOnResolve does not
        // destroy the callable while it is running.
        auto action = m_onResolve;
        action();
    }
}
