#include "widgets/table/table_controls.h"

#include "l10n/app_localizations.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/stacking.h"
#include "widgets/table/table_icons.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr QRgb kPeekFill = Palette::withAlpha(Palette::brown, 0xBB);    // at 73 %
constexpr QRgb kRefreshFill = Palette::withAlpha(Palette::green, 0x9F); // at 62 %

constexpr QRgb kLampLit = Palette::liveGreen;
constexpr QRgb kGreenAccent = Palette::greenAccent;
constexpr QRgb kGold = Palette::gold;

} // namespace

// ---- TurnLedIndicator -------------------------------------------------------------------

TurnLedIndicator::TurnLedIndicator(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TurnLedIndicator::setLamps(int actionsLeft, int total)
{
    if (actionsLeft == m_actionsLeft && total == m_total)
        return;
    m_actionsLeft = actionsLeft;
    m_total = std::max(0, total);
    updateGeometry();
    update();
}

QSize TurnLedIndicator::sizeHint() const
{
    const double cell = kLampSize + 2 * kLampMargin;
    return QSize(int(std::ceil(cell * m_total)), int(std::ceil(cell)));
}

void TurnLedIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cell = kLampSize + 2 * kLampMargin;
    // The lamps as one picture per count: their antialiased rims are tall enough on a dense
    // screen that the raster engine hands each to its threads and waits, on every paint.
    const ArtKey key{
        QStringLiteral("turn-lamps"),
        {},
        1.0,
        QStringLiteral("%1/%2/%3x%4").arg(m_actionsLeft).arg(m_total).arg(width()).arg(height())};
    paintComposedArt(p, QRectF(rect()), key, [&](QPainter& q) {
        for (int i = 0; i < m_total; ++i) {
            const QRectF lamp(i * cell + kLampMargin, kLampMargin, kLampSize, kLampSize);
            const bool lit = i < m_actionsLeft;
            if (lit)
                paintBoxShadow(q, lamp, kLampSize / 2, {withOpacity(argb(kGreenAccent), 0.6), {}, 8, 2});
            q.setPen(QPen(lit ? withOpacity(Qt::white, 0.7) : withOpacity(Qt::black, 0.26), 1));
            q.setBrush(argb(lit ? kLampLit : Palette::lampUnlit));
            q.drawEllipse(lamp.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    });
}

// ---- TableButtonShadow ------------------------------------------------------------------

// The elevation shadow of a filled button: the button's own rect clips what it paints to its
// box, so the shadow that shows it raised is painted by this sibling, directly under the
// button and larger than it. It takes no pointer: a tap beside the button reaches the view
// beneath, as it would without the shadow.
class TableButtonShadow : public QWidget {
public:
    // Room around the box for the blur and the offset of the largest elevation drawn.
    static constexpr int kMargin = 12;

    explicit TableButtonShadow(TableFilledButton* button, QWidget* parent) : QWidget(parent), m_button(button)
    {
        setObjectName(QStringLiteral("TableButtonShadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_button)
            return;
        const TableFilledButton::Look& look = m_button->look();
        const double elevation = m_button->isDown() ? look.elevation * 2 : look.elevation;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(kMargin, kMargin, m_button->width(), m_button->height());
        paintBoxShadows(p, box, look.radius, elevationShadows(elevation));
    }

private:
    QPointer<TableFilledButton> m_button;
};

// ---- TableFilledButton ------------------------------------------------------------------

TableFilledButton::TableFilledButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action) {
            auto action = m_action; // the action may replace this button's props
            action();
        }
    });
    connect(this, &QAbstractButton::pressed, this, &TableFilledButton::placeShadow);
    connect(this, &QAbstractButton::released, this, &TableFilledButton::placeShadow);
    if (parent)
        m_shadow = new TableButtonShadow(this, parent);
    setEnabled(false);
    placeShadow();
}

TableFilledButton::~TableFilledButton()
{
    delete m_shadow.data();
}

QWidget* TableFilledButton::shadow() const
{
    return m_shadow.data();
}

// The table restates its buttons on every room state: one whose look and enabling stayed
// lays out and repaints nothing, its shadow included.
void TableFilledButton::setLook(const Look& look)
{
    if (look == m_look)
        return;
    m_look = look;
    updateGeometry();
    update();
    placeShadow();
}

void TableFilledButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    if (bool(m_action) == !testAttribute(Qt::WA_Disabled))
        return;
    setEnabled(bool(m_action));
    update();
    placeShadow();
}

bool TableFilledButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
    case QEvent::EnabledChange:
        placeShadow();
        break;
    case QEvent::ParentChange:
        if (m_shadow)
            m_shadow->setParent(parentWidget());
        else if (parentWidget())
            m_shadow = new TableButtonShadow(this, parentWidget());
        placeShadow();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void TableFilledButton::placeShadow()
{
    if (!m_shadow)
        return;
    // Disabled, the button lies flat: its faded fill and no shadow tell it apart.
    const bool shown = parentWidget() && !isHidden() && isEnabled() && m_look.elevation > 0;
    if (!shown) {
        m_shadow->hide();
        return;
    }
    const int m = TableButtonShadow::kMargin;
    m_shadow->setGeometry(geometry().adjusted(-m, -m, m, m));
    stackRightUnder(m_shadow, this);
    m_shadow->show();
    m_shadow->update();
}

QSize TableFilledButton::sizeHint() const
{
    const QFontMetricsF fm(m_look.font);
    double w = fm.horizontalAdvance(text()) + 2 * m_look.horizontalPadding;
    if (m_look.icon)
        w += m_look.iconSize + 8;
    if (m_look.width > 0)
        w = m_look.width;
    return QSize(int(std::ceil(w)), int(std::ceil(m_look.height)));
}

void TableFilledButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const bool enabled = isEnabled();
    QColor bg = m_look.background;
    QColor fg = m_look.foreground;
    if (!enabled) {
        // Its own colours, faded: the toolkit's grey would vanish on the dark table.
        bg = m_look.disabledBackground.isValid() ? m_look.disabledBackground
                                                 : withOpacity(bg, bg.alphaF() * 0.45);
        fg = m_look.disabledForeground.isValid() ? m_look.disabledForeground : withOpacity(fg, 0.5);
    }
    // The shadow lies under the fill (TableButtonShadow), as under a translucent surface.
    PanelStyle style;
    style.fill = bg;
    style.radius = m_look.radius;
    paintPanel(p, box, style);
    if (isDown())
        paintPressedWash(p, box, m_look.radius);

    const TableButtonLabel label = tableButtonLabel(m_look, text(), box.size());
    if (m_look.icon)
        paintMaterialIcon(p, label.iconRect, m_look.icon, fg, label.iconRect.width());
    // A narrow button shrinks its label rather than cutting it.
    p.save();
    p.translate(label.textRect.topLeft());
    p.scale(label.scale, label.scale);
    p.setFont(m_look.font);
    p.setPen(fg);
    p.drawText(QRectF(QPointF(0, 0), label.textRect.size() / label.scale),
               Qt::AlignCenter | Qt::TextSingleLine, text());
    p.restore();
}

TableButtonLabel tableButtonLabel(const TableFilledButton::Look& look, const QString& text, QSizeF box)
{
    const QFontMetricsF fm(look.font);
    const double iconSpace = look.icon ? look.iconSize + 8 : 0;
    const double room = std::max(0.0, box.width() - 2 * look.horizontalPadding);
    // One pixel over the advance: antialiased edges of the last glyph.
    const double textWidth = fm.horizontalAdvance(text) + 1;
    const double textHeight = fm.height();
    const double natural = textWidth + iconSpace;
    TableButtonLabel label;
    label.scale = natural > room ? std::max(0.0, room / natural) : 1.0;
    const double contentWidth = natural * label.scale;
    double x = box.width() / 2 - contentWidth / 2;
    const double top = std::clamp(look.labelTop, 0.0, box.height());
    const double middle = top + (box.height() - top) / 2;
    if (look.icon) {
        const double icon = look.iconSize * label.scale;
        label.iconRect = QRectF(x, middle - icon / 2, icon, icon);
        x += iconSpace * label.scale;
    }
    const double h = textHeight * label.scale;
    label.textRect = QRectF(x, middle - h / 2, textWidth * label.scale, h);
    return label;
}

QString peekButtonText()
{
    return tr4(QStringLiteral("훔쳐보기"), QStringLiteral("Peek"), QStringLiteral("のぞく"),
               QStringLiteral("查看"));
}

QString refreshButtonText()
{
    return tr4(QStringLiteral("4장 교체"), QStringLiteral("Refresh 4"), QStringLiteral("4枚交換"),
               QStringLiteral("替换4张"));
}

TableFilledButton::Look peekButtonLook(double scale)
{
    TableFilledButton::Look look;
    look.background = argb(kPeekFill);
    look.foreground = argb(kGold);
    look.elevation = 4;
    look.radius = 5 * scale;
    look.horizontalPadding = 8 * scale;
    look.height = 32 * scale;
    look.font = appFont(12 * scale, 900);
    return look;
}

TableFilledButton::Look refreshButtonLook(double width, double scale)
{
    TableFilledButton::Look look;
    look.background = argb(kRefreshFill);
    look.foreground = argb(Palette::iceBlue);
    look.elevation = 3;
    look.radius = 4 * scale;
    look.horizontalPadding = 4 * scale;
    look.height = 48 * scale;
    // Below the deck's edge and the lower copies that stick out under it.
    look.labelTop = look.height / 2 + kDeckOverhang;
    look.width = width;
    look.font = appFont(11 * scale, 800);
    return look;
}
