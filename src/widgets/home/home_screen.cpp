#include "widgets/home/home_screen.h"

#include "widgets/catalogue/drag_scroll_area.h"
#include "widgets/home/home_controls_panel.h"
#include "widgets/home/home_screen_rules.h"
#include "widgets/kit/section_panel.h"
#include "widgets/kit/styled_text_field.h"
#include "widgets/kit/table_background.h"
#include "widgets/social/public_rooms_section.h"

#include <QLineEdit>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kOuterPadding = 12;
constexpr int kColumnGap = 12;
constexpr double kScaleSettle = 0.02;

QWidget* makeHolder(const QString& objectName)
{
    auto* holder = new QWidget;
    holder->setObjectName(objectName);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each place gets its share of the row whatever its content asks for, so a narrow
    // window never pushes the columns over each other.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    holder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return holder;
}
} // namespace

HomeScreen::HomeScreen(HomeScreenCallbacks callbacks, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_NoSystemBackground);
    m_background = new TableBackground(content);
    outer->addWidget(m_background);

    // The three columns are placed by homeColumns(): side by side, or stacked on a narrow
    // body.
    m_content = content;

    // Dragging the column with the mouse scrolls it, as a touch drag does; a press that a
    // control takes stays the control's.
    m_columnScroll = new DragScrollArea(content);
    m_columnScroll->setObjectName(QStringLiteral("HomeControlColumn"));
    // Without a style sheet over the controls: it would make the room-code field paint over
    // its own label. The wheel and the drag scroll without a bar taking the column's width.
    m_columnScroll->setStyleSheet(QString());
    m_columnScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    column->setAttribute(Qt::WA_NoSystemBackground);
    column->setAutoFillBackground(false);
    m_columnLayout = new QVBoxLayout(column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    // The column is exactly as wide as its place: content that asks for more is squeezed
    // inside its panels instead of pushing the panels past the column's edge.
    m_columnLayout->setSizeConstraint(QLayout::SetNoConstraint);
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_columnLayout->setSpacing(0);
    m_controls = new HomeControlsPanel;
    m_columnLayout->addWidget(new SectionPanel(m_controls));
    // The gap above the public rooms goes with them.
    m_publicRoomsHolder = makeHolder(QStringLiteral("HomePublicRooms"));
    m_publicRoomsHolder->layout()->setContentsMargins(0, kColumnGap, 0, 0);
    m_columnLayout->addWidget(m_publicRoomsHolder);
    m_columnLayout->addStretch(1);
    m_columnScroll->setWidget(column);
    column->installEventFilter(this);
    // The scroll area paints its widget's background by default; the backdrop shows through.
    column->setAutoFillBackground(false);

    m_abilityHolder = makeHolder(QStringLiteral("HomeAbilityColumn"));
    m_scoreHolder = makeHolder(QStringLiteral("HomeScoreColumn"));
    m_abilityHolder->setParent(content);
    m_scoreHolder->setParent(content);

    setCallbacks(std::move(callbacks));
    m_publicRoomsHolder->setVisible(false);
    content->installEventFilter(this);
    // Until a host gives it a size, the screen lays itself out at its natural size, so that
    // its controls have their sizes before it is first shown.
    m_background->resize(sizeHint());
    relayout();
    m_controls->setProps(m_props, m_scale);
}

HomeScreen::~HomeScreen() = default;

void HomeScreen::setCallbacks(HomeScreenCallbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    m_controls->setCallbacks(&m_callbacks);
}

void HomeScreen::setProps(const HomeScreenProps& props)
{
    m_props = props;
    m_publicRoomsHolder->setVisible(m_props.user != nullptr && !m_publicRooms.isNull());
    m_controls->setProps(m_props, m_scale);
}

QString HomeScreen::roomCodeText() const
{
    return m_controls->roomCodeField()->lineEdit()->text();
}

void HomeScreen::setRoomCodeText(const QString& text)
{
    m_controls->roomCodeField()->lineEdit()->setText(text);
}

QWidget* HomeScreen::swapSlot(QPointer<QWidget>& held, QWidget* holder, QWidget* incoming)
{
    QWidget* previous = held.data();
    if (previous == incoming) {
        return nullptr;
    }
    if (previous != nullptr) {
        holder->layout()->removeWidget(previous);
        previous->hide();
        previous->setParent(nullptr);
    }
    held = incoming;
    if (incoming != nullptr) {
        holder->layout()->addWidget(incoming);
        incoming->show();
    }
    return previous;
}

QWidget* HomeScreen::setPublicRoomsSection(QWidget* section)
{
    QWidget* previous = swapSlot(m_publicRooms, m_publicRoomsHolder, section);
    m_publicRoomsHolder->setVisible(m_props.user != nullptr && section != nullptr);
    return previous;
}

QWidget* HomeScreen::setAbilityColumn(QWidget* column)
{
    return swapSlot(m_abilityColumn, m_abilityHolder, column);
}

QWidget* HomeScreen::setScoreColumn(QWidget* column)
{
    return swapSlot(m_scoreColumn, m_scoreHolder, column);
}

QSize HomeScreen::sizeHint() const
{
    return QSize(1000, 700);
}

int HomeScreen::controlColumnWidth() const
{
    return m_columnScroll->width();
}

bool HomeScreen::stacked() const
{
    return m_stacked;
}

double HomeScreen::widestColumnLine() const
{
    double widest = m_controls->widestLine() + 2 * SectionPanel::kPadding;
    if (auto* rooms = qobject_cast<PublicRoomsSection*>(m_publicRooms.data());
        rooms && m_publicRoomsHolder->isVisibleTo(this) && rooms->scale() > 0) {
        // The page gives the section its scale: measured at the screen's.
        widest = std::max(widest, rooms->widestLine() * m_scale / rooms->scale());
    }
    return widest;
}

void HomeScreen::relayout()
{
    const HomeColumnFit fit = homeColumnFit(QSizeF(size()), widestColumnLine(), m_scale);
    // Measures in whole pixels do not grow exactly with the scale: a scale that differs only
    // by that stays, so one change of size settles at once.
    if (std::abs(fit.scale - m_scale) > kScaleSettle) {
        m_scale = fit.scale;
        if (auto* panel = qobject_cast<SectionPanel*>(m_controls->parentWidget())) {
            panel->setScale(m_scale);
        }
        m_controls->setProps(m_props, m_scale);
    }
    m_columnWidth = homeColumnFit(QSizeF(size()), widestColumnLine(), m_scale).width;
    placeColumns();
}

void HomeScreen::placeColumns()
{
    const QSizeF area(m_content->size());
    // The content's height at the width it would get: its height follows the width (texts
    // that wrap), so a stacked column asks at the full width.
    HomeColumns c = homeColumns(area, 0, m_columnWidth);
    QWidget* column = m_columnScroll->widget();
    const int columnWidth = int(std::lround(c.control.width()));
    const double contentHeight = column->layout()->hasHeightForWidth()
                                     ? column->layout()->totalHeightForWidth(columnWidth)
                                     : column->sizeHint().height();
    c = homeColumns(area, contentHeight, m_columnWidth);
    m_stacked = c.stacked;
    const auto snapped = [](const QRectF& r) {
        return QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                     int(std::lround(r.height())));
    };
    m_columnScroll->setGeometry(snapped(c.control));
    m_abilityHolder->setGeometry(snapped(c.ability));
    m_scoreHolder->setGeometry(snapped(c.score));
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize) {
        placeColumns();
    } else if (watched == m_columnScroll->widget() && event->type() == QEvent::LayoutRequest) {
        // A new language or sign-in state changes how wide the column's texts are, and the
        // stacked column is as tall as its content.
        if (!m_relayoutQueued) {
            m_relayoutQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_relayoutQueued = false;
                relayout();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}
