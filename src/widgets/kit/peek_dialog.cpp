/*
 * A floating panel for a modal route: a header with a drag handle, an optional title and a
 * localized "drag to move" note, then an optional body and a row of action buttons, all scaled to
 * the window. The constructor builds the parts and hides the panel behind a zero-opacity effect.
 * relayout sizes it from sizeHint and moves it to its offset, and a zero-timer recordSize then
 * reads the size it really got. On that first record it centres the panel, removes the effect and
 * clamps it inside the safe area. Mouse drags and parent resizes change the offset only through
 * clampedOffset, and the route paints the panel's shadow behind it.
 */
#include "widgets/kit/peek_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/scale.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Measures of the frame before scaling.
constexpr double kDefaultWidth = 560;
// Taken off the window's width in panelWidthFor and off its height in sizeHint, once in total
// rather than per side: a 400-pixel-wide window with no insets leaves 384 pixels of room.
constexpr double kWindowGap = 16;
constexpr double kRadius = 16;
constexpr double kPadH = 20;
constexpr double kPadV = 12;
constexpr double kHandleSize = 22;
constexpr double kHandleGap = 6;
constexpr double kNoteSize = 11;
constexpr double kTitleNoteGap = 8;
constexpr double kWrapGap = 2;
constexpr double kHeaderGap = 8;
constexpr double kActionsGap = 12;
constexpr double kActionSpacing = 8;
constexpr double kElevation = 10;

// A translucent fill so the table shows through; the shadow colour goes to elevationShadows, where
// its alpha sets the shadow's strength.
const QColor kPanelFill = withOpacity(QColor::fromRgba(Palette::frost), 0.78);
const QColor kPanelBorder = withOpacity(QColor::fromRgba(Palette::tan), 0.85);
const QColor kHandleColor = QColor::fromRgba(Palette::mutedBrown);
const QColor kNoteColor = withOpacity(QColor::fromRgba(Palette::mutedBrown), 0.70);
const QColor kShadowColor = withOpacity(Qt::black, 0.38);

// Dynamic properties. The first is set by markTappable and markImage and read by marksNoDrag. The
// second holds a title's current pixel size, written by makeTitle and updated by rescaleTitle.
const char* const kNoDragProperty = "vendralPeekNoDrag";
const char* const kTitleSizeProperty = "vendralPeekTitleSize";

const LocalizedText kDragNote{
    QStringLiteral("드래그로 움직일 수 있습니다"),
    QStringLiteral("Drag to move"),
    QStringLiteral("ドラッグで移動できます"),
    QStringLiteral("可拖动移动"),
};

// Rounds to the nearest integer, halves away from zero: 12 × 1.25 gives 15, and 2.5 gives 3.
int px(double value)
{
    return int(std::lround(value));
}

// The preferred size, never below the minimum, with its width capped at `availableWidth`. A widget
// with height-for-width reports its height at the capped width, so a wrapping label 300 wide,
// given 200, returns 200 by its wrapped height.
QSize childHint(QWidget* w, int availableWidth)
{
    QSize hint = w->sizeHint().expandedTo(w->minimumSizeHint());
    const int width = std::min(hint.width(), availableWidth);
    const int height = w->hasHeightForWidth() ? w->heightForWidth(width) : hint.height();
    return QSize(width, height);
}

// The header row: the drag handle, then the title and the note, the note wrapping onto
// a second line when there is no room beside the title; items sit on their line's
// bottom.
class PeekHeader : public QWidget {
public:
    // The title may be null and the note may not. Both are reparented and placed by hand in
    // arrange, not by a layout; the height-for-width policy makes the dialog's layout ask
    // heightForWidth.
    PeekHeader(QWidget* title, ElidedLabel* note, QWidget* parent)
        : QWidget(parent), m_title(title), m_note(note)
    {
        if (m_title != nullptr) {
            m_title->setParent(this);
        }
        m_note->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // updateGeometry tells the enclosing layout the hints changed; placeChildren then re-places
    // the children at the current width.
    void setScale(double s)
    {
        m_s = s;
        updateGeometry();
        placeChildren();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    // The width that puts title and note side by side on one line, with the height arrange gives
    // at that width.
    QSize sizeHint() const override
    {
        const int handle = px((kHandleSize + kHandleGap) * m_s);
        const int title = m_title != nullptr ? m_title->sizeHint().width() : 0;
        const int width = handle + title + px(kTitleNoteGap * m_s) + m_note->sizeHint().width();
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSizeHint() const override
    {
        // The handle column plus 20 pixels, one handle high.
        return QSize(px((kHandleSize + kHandleGap) * m_s) + 20, px(kHandleSize * m_s));
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeChildren(); }
    // A child whose hint changed posts a LayoutRequest here; the header passes the new hint up and
    // re-places its children.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            placeChildren();
        }
        return QWidget::event(event);
    }
    // Only the drag icon is painted, centred vertically; the title and note paint themselves as
    // children.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const double side = kHandleSize * m_s;
        paintMaterialIcon(painter, QRectF(0, (height() - side) / 2.0, side, side),
                          MaterialIcon::dragIndicator, kHandleColor, side);
    }

private:
    void placeChildren() { arrange(width(), true); }

    // Lays the items out for `width`; returns the header's height and, with `apply`,
    // moves the children there.
    int arrange(int width, bool apply) const
    {
        const int handle = px((kHandleSize + kHandleGap) * m_s);
        const int available = std::max(1, width - handle);
        const QSize title = m_title != nullptr ? childHint(m_title, available) : QSize(0, 0);
        const int noteNatural = m_note->sizeHint().width();
        const int gap = px(kTitleNoteGap * m_s);
        int height = 0;
        QRect titleRect;
        QRect noteRect;
        if (title.width() + gap + noteNatural <= available || title.width() == 0) {
            const int noteWidth = std::min(noteNatural, available);
            const int noteHeight = m_note->heightForWidth(noteWidth);
            const int line = std::max(title.height(), noteHeight);
            titleRect = QRect(handle, line - title.height(), title.width(), title.height());
            const int noteX = title.width() == 0 ? handle : handle + title.width() + gap;
            noteRect = QRect(noteX, line - noteHeight, noteWidth, noteHeight);
            height = line;
        } else {
            titleRect = QRect(handle, 0, title.width(), title.height());
            const int noteWidth = std::min(noteNatural, available);
            const int noteHeight = m_note->heightForWidth(noteWidth);
            noteRect = QRect(handle, title.height() + px(kWrapGap * m_s), noteWidth, noteHeight);
            height = noteRect.bottom() + 1;
        }
        // Never shorter than the handle (22 × scale).
        height = std::max(height, px(kHandleSize * m_s));
        if (apply) {
            // Centre the text block against the handle when the handle is taller.
            const int textHeight = std::max(titleRect.bottom(), noteRect.bottom()) + 1;
            const int shift = std::max(0, (height - textHeight) / 2);
            if (m_title != nullptr) {
                m_title->setGeometry(titleRect.translated(0, shift));
            }
            m_note->setGeometry(noteRect.translated(0, shift));
        }
        return height;
    }

    QWidget* m_title;
    ElidedLabel* m_note;
    double m_s = 1.0;
};

// The buttons, aligned to the end of the row with a gap between them; stacked
// vertically (still aligned to the end) when they do not fit in one row.
class PeekActions : public QWidget {
public:
    // Takes the buttons as children and places them itself, like the header.
    PeekActions(const QList<QWidget*>& actions, QWidget* parent) : QWidget(parent), m_actions(actions)
    {
        for (QWidget* action : m_actions) {
            action->setParent(this);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setScale(double s)
    {
        m_s = s;
        updateGeometry();
        arrange(width(), true);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    // The width of a single row holding every action's hint with spacing between them.
    QSize sizeHint() const override
    {
        int width = 0;
        for (QWidget* action : m_actions) {
            width += action->sizeHint().width();
        }
        width += std::max<qsizetype>(0, m_actions.size() - 1) * px(kActionSpacing * m_s);
        return QSize(width, heightForWidth(width));
    }
    // Zero, so a narrow dialog can always fall back to stacking the buttons.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(width(), true); }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            arrange(width(), true);
        }
        return QWidget::event(event);
    }

private:
    // Any action whose hint width is zero, hidden ones included, is skipped and takes no spacing.
    // At width 300 with buttons 100×36 and 120×40 and spacing 8, the total 228 fits. The row is
    // right-aligned from x 72, each button centred in the 40-high line. At width 200 they stack
    // right-aligned at y 0 and 44, giving 84 = 36 + 8 + 40.
    int arrange(int width, bool apply) const
    {
        const int spacing = px(kActionSpacing * m_s);
        int total = 0;
        int line = 0;
        QList<QSize> hints;
        for (QWidget* action : m_actions) {
            const QSize hint = action->isHidden() ? QSize(0, 0) : childHint(action, width);
            hints << hint;
        }
        int visible = 0;
        for (const QSize& hint : hints) {
            if (hint.width() > 0) {
                total += hint.width();
                line = std::max(line, hint.height());
                ++visible;
            }
        }
        total += std::max(0, visible - 1) * spacing;
        if (total <= width) {
            if (apply) {
                int x = width - total;
                for (int i = 0; i < m_actions.size(); ++i) {
                    const QSize hint = hints[i];
                    if (hint.width() == 0) {
                        continue;
                    }
                    m_actions[i]->setGeometry(x, (line - hint.height()) / 2, hint.width(), hint.height());
                    x += hint.width() + spacing;
                }
            }
            return line;
        }
        int y = 0;
        for (int i = 0; i < m_actions.size(); ++i) {
            const QSize hint = hints[i];
            if (hint.width() == 0) {
                continue;
            }
            if (apply) {
                m_actions[i]->setGeometry(width - hint.width(), y, hint.width(), hint.height());
            }
            y += hint.height() + spacing;
        }
        return std::max(0, y - spacing);
    }

    QList<QWidget*> m_actions;
    double m_s = 1.0;
};

// A press on such a widget, or on anything inside it, does not start a drag. Examples are flagged
// widgets, any button, and labels showing a pixmap or movie. The two image view classes are
// checked by class name.
bool marksNoDrag(const QWidget* widget)
{
    if (widget->property(kNoDragProperty).toBool()) {
        return true;
    }
    if (qobject_cast<const QAbstractButton*>(widget) != nullptr) {
        return true;
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (!label->pixmap().isNull() || label->movie() != nullptr) {
            return true;
        }
    }
    // The program's image views: protected assets and remote card images.
    return widget->inherits("SecureAssetImage") || widget->inherits("CachedRemoteImage");
}

} // namespace

// A light veil, free placement and no margins, so the dialog sets its own position. The shadow
// spills past the widget, so the route paints it behind the content.
ModalRouteOptions peekThroughRouteOptions(bool barrierDismissible)
{
    ModalRouteOptions options;
    options.barrierColor = withOpacity(Qt::black, 0.14);
    options.barrierDismissible = barrierDismissible;
    options.placement = ModalRouteOptions::Placement::Free;
    options.contentMargins = QMargins();
    options.paintBehindContent = [](QPainter& painter, QWidget* content, const QSize&) {
        // Hidden until placed: the panel's shadow waits for the panel.
        const auto* dialog = qobject_cast<DraggablePeekDialog*>(content);
        if (dialog == nullptr || !dialog->isPlaced()) {
            return;
        }
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // The shadow's radius is computed like paintEvent's panel radius, so the two outlines
        // match.
        paintBoxShadows(painter, QRectF(dialog->geometry()), kRadius * dialog->scale(),
                        elevationShadows(kElevation, kShadowColor));
        painter.restore();
    };
    return options;
}

// The layout's order is header, spacer, body (stretch 1), spacer, actions; applyScale finds the
// spacers by those positions.
DraggablePeekDialog::DraggablePeekDialog(QWidget* title, QWidget* content, QList<QWidget*> actions,
                                         std::optional<double> width, QWidget* parent)
    : QWidget(parent), m_title(title), m_content(content), m_actions(std::move(actions)), m_width(width)
{
    setObjectName(QStringLiteral("DraggablePeekDialog"));
    setAttribute(Qt::WA_NoSystemBackground);

    // The note ignores the mouse so presses over it fall through to the dialog and can start a
    // drag; its text follows LocalizationScope::changed.
    m_note = new ElidedLabel(pickText(AppLocalizations::of(), kDragNote));
    m_note->setObjectName(QStringLiteral("PeekDialogDragNote"));
    m_note->setColor(kNoteColor);
    m_note->setMaxLines(1);
    m_note->setWordWrap(false);
    m_note->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_header = new PeekHeader(m_title, m_note, this);

    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_header);
    m_layout->addSpacing(0);
    if (m_content != nullptr) {
        m_layout->addWidget(m_content, 1);
    }
    if (!m_actions.isEmpty()) {
        m_layout->addSpacing(0);
        m_actionsRow = new PeekActions(m_actions, this);
        m_layout->addWidget(m_actionsRow);
    }

    // Invisible until placed: laid out and measured, but not seen.
    m_hiddenEffect = new QGraphicsOpacityEffect(this);
    m_hiddenEffect->setOpacity(0.0);
    setGraphicsEffect(m_hiddenEffect);

    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this,
            [this] { m_note->setText(pickText(AppLocalizations::of(), kDragNote)); });

    applyScale();
    // Installs the resize filter on the parent and, when there is one, lays the dialog out.
    attachToParent();
}

QString DraggablePeekDialog::dragNoteText() const
{
    return m_note->text();
}

// Titles up to two lines. The stored pixel size lets rescaleTitle scale this title when the
// window's scale changes.
QWidget* DraggablePeekDialog::makeTitle(const QString& text, double pixelSize, int weight,
                                        const QColor& color)
{
    auto* label = new ElidedLabel(text);
    label->setTextFont(appFont(pixelSize, weight));
    label->setColor(color);
    label->setMaxLines(2);
    label->setProperty(kTitleSizeProperty, pixelSize);
    return label;
}

// The rule maps the window size to a preferred width and overrides both the explicit and the
// default width in sizeHint.
void DraggablePeekDialog::setWidthRule(WidthRule rule)
{
    m_widthRule = std::move(rule);
    updateGeometry();
    relayout();
}

// markTappable and markImage set the same flag.
void DraggablePeekDialog::markTappable(QWidget* widget)
{
    if (widget != nullptr) {
        widget->setProperty(kNoDragProperty, true);
    }
}

void DraggablePeekDialog::markImage(QWidget* widget)
{
    if (widget != nullptr) {
        widget->setProperty(kNoDragProperty, true);
    }
}

// The parent's size stands for the window; without a parent, the dialog's own size.
QSize DraggablePeekDialog::windowSize() const
{
    return parentWidget() != nullptr ? parentWidget()->size() : size();
}

// The insets of the enclosing ModalRoute, or none outside a route.
QMargins DraggablePeekDialog::safeArea() const
{
    if (const ModalRoute* route = ModalRoute::of(this)) {
        return route->safeAreaInsets();
    }
    return {};
}

// Does nothing for the same parent. It moves the event filter from the old parent to the new one,
// so only the current parent's resizes trigger relayout. It runs from the constructor and on
// ParentChange.
void DraggablePeekDialog::attachToParent()
{
    QWidget* parent = parentWidget();
    if (parent == m_watchedParent) {
        return;
    }
    if (m_watchedParent != nullptr) {
        m_watchedParent->removeEventFilter(this);
    }
    m_watchedParent = parent;
    if (parent != nullptr) {
        parent->installEventFilter(this);
        relayout();
    }
}

// The scale comes from the window size through dialogScaleFor; margins, both spacers, the note's
// font, the header and the buttons take it, and invalidate makes the layout recompute. The actions
// spacer is the item just before the actions row.
void DraggablePeekDialog::applyScale()
{
    m_scale = dialogScaleFor(QSizeF(windowSize()));
    const double s = m_scale;
    m_layout->setContentsMargins(px(kPadH * s), px(kPadV * s), px(kPadH * s), px(kPadV * s));
    // The spacer items after the header and before the actions.
    if (auto* spacer = m_layout->itemAt(1)->spacerItem()) {
        spacer->changeSize(0, px(kHeaderGap * s), QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    if (m_actionsRow != nullptr) {
        const int index = m_layout->indexOf(m_actionsRow) - 1;
        if (auto* spacer = m_layout->itemAt(index)->spacerItem()) {
            spacer->changeSize(0, px(kActionsGap * s), QSizePolicy::Minimum, QSizePolicy::Fixed);
        }
        static_cast<PeekActions*>(m_actionsRow)->setScale(s);
    }
    m_note->setTextFont(appFont(kNoteSize * s, 500));
    static_cast<PeekHeader*>(m_header)->setScale(s);
    m_layout->invalidate();
}

// Preferred 560 in a 500-wide window with no insets: room 484, width 484; in a 1200-wide window,
// 560. Never below 1.
int DraggablePeekDialog::panelWidthFor(double preferred, const QSize& window, const QMargins& safe)
{
    const double room = double(window.width() - safe.left() - safe.right()) - kWindowGap;
    return std::max(1, int(std::floor(std::min(preferred, room))));
}

// The panel width less both paddings at that window's scale; at scale 1, 560 − 40 = 520.
int DraggablePeekDialog::contentWidthFor(double preferred, const QSize& window, const QMargins& safe)
{
    const double s = dialogScaleFor(QSizeF(window));
    return std::max(1, panelWidthFor(preferred, window, safe) - 2 * px(kPadH * s));
}

// The preferred width comes from the rule, else the explicit width as given, else 560 times the
// scale. The height is the layout's height at that width, capped so it fits the window less insets
// and gap: an 800-high window caps it at 784.
QSize DraggablePeekDialog::sizeHint() const
{
    const QSize window = windowSize();
    const QMargins safe = safeArea();
    const double preferred = m_widthRule ? m_widthRule(window) : m_width.value_or(kDefaultWidth * m_scale);
    const int width = panelWidthFor(preferred, window, safe);
    const int maxHeight = std::max(1, window.height() - safe.top() - safe.bottom() - int(kWindowGap));
    const int natural = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width)
                                                      : m_layout->totalSizeHint().height();
    return QSize(width, std::min(natural, maxHeight));
}

// A nested call returns at once, so a relayout reached again during resizing or layout activation
// does not recurse.
void DraggablePeekDialog::relayout()
{
    if (m_inRelayout) {
        return;
    }
    m_inRelayout = true;
    const double scale = dialogScaleFor(QSizeF(windowSize()));
    if (!qFuzzyCompare(scale, m_scale)) {
        applyScale();
    }
    std::optional<double> crossed;
    bool firstShown = false;
    // m_builtScale is set on the first relayout while visible with a parent. Later scale changes
    // rescale the title by the ratio: from 1.0 to 1.25, a 20-pixel title becomes 25 and 1.0 is
    // reported as the crossed scale.
    if (parentWidget() != nullptr && isVisible()) {
        if (!m_builtScale) {
            m_builtScale = m_scale;
            firstShown = true;
        } else if (!qFuzzyCompare(*m_builtScale, m_scale)) {
            crossed = *m_builtScale;
            rescaleTitle(m_scale / *m_builtScale);
            m_builtScale = m_scale;
        }
    }
    m_layout->activate();
    const QSize target = sizeHint();
    if (size() != target) {
        resize(target);
    }
    moveToOffset();
    m_inRelayout = false;
    // The signals go out after m_inRelayout is cleared, so a handler that rebuilds the body can
    // cause a real relayout.
    scheduleRecordSize();
    if (crossed) {
        emit scaleChanged(m_scale, *crossed);
        settleAfterRescale(3);
    }
    if (firstShown) {
        emit windowResized(windowSize());
    }
}

// Started with 3, this runs at most three more relayouts, one per event-loop turn. It stops early
// once the size stays put and matches sizeHint.
void DraggablePeekDialog::settleAfterRescale(int turns)
{
    // The dialog rebuilt its body and buttons at the new scale; restyled buttons take
    // their new size only when they are next polished, which no layout request of the
    // panel reports. Measure again over the next few turns until the size holds.
    QTimer::singleShot(0, this, [this, turns] {
        const QSize before = size();
        relayout();
        if (turns > 1 && (size() != before || size() != sizeHint())) {
            settleAfterRescale(turns - 1);
        }
    });
}

// Only an ElidedLabel title carrying the size property is rescaled, other titles keep their font.
// The stored size is updated so successive rescales compound from the current size.
void DraggablePeekDialog::rescaleTitle(double factor)
{
    auto* label = qobject_cast<ElidedLabel*>(m_title);
    if (label == nullptr || !label->property(kTitleSizeProperty).isValid()) {
        return;
    }
    const double size = label->property(kTitleSizeProperty).toDouble() * factor;
    QFont font = label->textFont();
    setLogicalPixelSize(font, size);
    label->setTextFont(font);
    label->setProperty(kTitleSizeProperty, size);
}

// Before placement the panel sits at the origin, unseen; afterwards at the rounded offset. It is
// moved only when the position differs.
void DraggablePeekDialog::moveToOffset()
{
    const QPoint where =
        m_placed ? QPoint(int(std::lround(m_offset.x())), int(std::lround(m_offset.y()))) : QPoint(0, 0);
    if (pos() != where) {
        move(where);
    }
}

// Many relayouts within one turn lead to a single record.
void DraggablePeekDialog::scheduleRecordSize()
{
    if (m_recordPending) {
        return;
    }
    m_recordPending = true;
    // After the frame: the size the panel really got is known then.
    QTimer::singleShot(0, this, [this] {
        m_recordPending = false;
        recordSize();
    });
}

// The first record centres the panel: a 560×300 panel in a 1000×800 window goes to (220, 250).
// Removing the effect reveals it, and updating the parent lets the route paint the shadow. An
// unchanged size after placement changes nothing.
void DraggablePeekDialog::recordSize()
{
    const QSize laid = size();
    if (!isVisible() || laid.isEmpty()) {
        return;
    }
    if (laid == m_measured && m_placed) {
        return;
    }
    m_measured = laid;
    const QSize window = windowSize();
    if (!m_placed) {
        m_offset = QPointF((window.width() - laid.width()) / 2.0, (window.height() - laid.height()) / 2.0);
        m_placed = true;
        setGraphicsEffect(nullptr); // deletes the hiding effect
        m_hiddenEffect = nullptr;
    }
    m_offset = clampedOffset(QSizeF(window), safeArea(), QSizeF(m_measured), m_offset);
    moveToOffset();
    update();
    if (parentWidget() != nullptr) {
        parentWidget()->update();
    }
}

// Keeps the panel inside the window less the insets. When the panel is larger than the room, the
// bounds come out reversed, so min and max order them: a 500-wide panel in a 400-wide window keeps
// x between −100 and 0. An unmeasured (empty) size leaves the offset as it is.
QPointF DraggablePeekDialog::clampedOffset(const QSizeF& window, const QMargins& safe, const QSizeF& measured,
                                           const QPointF& offset)
{
    if (measured.width() <= 0 || measured.height() <= 0) {
        return offset;
    }
    const double ax = safe.left();
    const double bx = window.width() - safe.right() - measured.width();
    const double ay = safe.top();
    const double by = window.height() - safe.bottom() - measured.height();
    return QPointF(std::clamp(offset.x(), std::min(ax, bx), std::max(ax, bx)),
                   std::clamp(offset.y(), std::min(ay, by), std::max(ay, by)));
}

// True when the dialog is unseen, empty or not under the point. Otherwise it walks up from the
// deepest child under the point to the dialog and refuses the drag on the first widget marksNoDrag
// flags.
bool DraggablePeekDialog::hitAllowsDialogDrag(const QPoint& globalPosition) const
{
    if (!isVisible() || size().isEmpty()) {
        return true;
    }
    const QPoint local = mapFromGlobal(globalPosition);
    if (!rect().contains(local)) {
        return true;
    }
    for (const QWidget* w = childAt(local); w != nullptr && w != this; w = w->parentWidget()) {
        if (marksNoDrag(w)) {
            return false;
        }
    }
    return true;
}

// The border stays one pixel at any scale; the radius scales.
void DraggablePeekDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double s = m_scale;
    PanelStyle style;
    style.fill = kPanelFill;
    style.border = kPanelBorder;
    style.borderWidth = 1;
    style.radius = kRadius * s;
    // The shadow falls outside the widget and is drawn by the route behind it.
    paintPanel(painter, QRectF(rect()), style);
}

// Only a left press at a point hitAllowsDialogDrag allows starts a drag; the position is kept in
// global coordinates.
void DraggablePeekDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !hitAllowsDialogDrag(event->globalPosition().toPoint())) {
        // Presses on the panel never reach the barrier behind it.
        event->accept();
        return;
    }
    m_dragging = true;
    m_lastDragPoint = event->globalPosition();
    event->accept();
}

// Deltas are taken in global coordinates, so moving the panel under the cursor does not distort
// them. Each new offset is clamped with the measured size.
void DraggablePeekDialog::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_dragging) {
        return;
    }
    const QPointF delta = event->globalPosition() - m_lastDragPoint;
    m_lastDragPoint = event->globalPosition();
    m_offset = clampedOffset(QSizeF(windowSize()), safeArea(), QSizeF(m_measured), m_offset + delta);
    moveToOffset();
}

void DraggablePeekDialog::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_dragging = false;
}

// A LayoutRequest is first handled by the base class so the layout updates, then relayout takes
// the new size and the event counts as handled. Show lays out too, which schedules the record that
// reveals the panel.
bool DraggablePeekDialog::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        attachToParent();
        break;
    case QEvent::LayoutRequest:
        // The body grew or shrank: take the new size; the record step re-clamps.
        QWidget::event(event);
        relayout();
        return true;
    case QEvent::Show:
        relayout();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// A parent resize can change the scale, so it goes through relayout and the offset is clamped
// again. windowResized is sent only once the dialog has been shown. The event is never consumed.
bool DraggablePeekDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Resize) {
        relayout();
        // A window that shrank past the panel pushes it back in, so it can always be
        // reached and dragged.
        if (m_placed) {
            m_offset = clampedOffset(QSizeF(windowSize()), safeArea(), QSizeF(size()), m_offset);
            moveToOffset();
        }
        if (m_builtScale) {
            emit windowResized(windowSize());
        }
    }
    return QWidget::eventFilter(watched, event);
}
