/*
 * Builds and shows the character card details popup: a header with a caption and the card's name,
 * and a body with the card picture, three figure boxes and an optional ability box.
 * characterDetailsLayout derives every measure from the window width and the dialogs' scale.
 * fillCharacterDetails empties the title and content widgets and fills them again for those
 * measures. buildCharacterDetailsDialog calls it once, puts the two parts in a DraggablePeekDialog
 * with a close button, and through followWindow fills them again only when a resize changes the
 * derived layout. showCharacterDetails opens that dialog over the context's window, and
 * characterDetailsOpener wraps it in a callback that does nothing once the context widget is
 * destroyed.
 */
#include "widgets/dialogs/character_details.h"

#include "l10n/app_localizations.h"
#include "logic/abilities.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/dialogs/dialog_buttons.h"
#include "widgets/dialogs/dialog_rescale.h"
#include "widgets/dialogs/dialog_scale.h"
#include "widgets/dialogs/dialog_texts.h"
#include "widgets/dialogs/peek_dialog_route.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/peek_dialog.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Each text is given in four languages, and pickText chooses one from the active localizations
// when a part is filled.
const LocalizedText kCaption{QStringLiteral("캐릭터 카드"), QStringLiteral("Character Card"),
                             QStringLiteral("キャラクターカード"), QStringLiteral("角色卡")};
const LocalizedText kPointsLabel{QStringLiteral("점수"), QStringLiteral("Points"), QStringLiteral("得点"),
                                 QStringLiteral("分数")};
const LocalizedText kClose{QStringLiteral("닫기"), QStringLiteral("Close"), QStringLiteral("閉じる"),
                           QStringLiteral("关闭")};

// The card's picture in a rounded box with a soft shadow (9 : 14).
class DetailsPicture : public QWidget {
public:
    // The widget is sized to hold the picture box plus the shadow padding. The box starts pad in
    // from the left and pad/2 down, and the widget ends pad to its right and 1.5·pad below it.
    // Example at width 170 and scale 1: pad is 12, so the widget is ceil(170 + 24) = 194 wide.
    DetailsPicture(CharacterPtr card, double width, double scale, QWidget* parent)
        : QWidget(parent), m_card(std::move(card)), m_scale(scale)
    {
        const double pad = 12 * scale; // room for the shadow
        m_box = QRectF(pad, pad / 2, width, cardHeightFor(width, kCharacterDeckRatio));
        // ceil keeps the fixed size at least as large as the fractional extent, so the last
        // partial pixel of the shadow is not cut off.
        setFixedSize(int(std::ceil(width + 2 * pad)), int(std::ceil(m_box.bottom() + pad * 1.5)));
        DraggablePeekDialog::markImage(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double s = m_scale;
        // The shadow is painted before the face so that the face lies on top of it.
        paintBoxShadow(painter, m_box, 8 * s,
                       BoxShadow{QColor::fromRgba(Palette::shade(46)), QPointF(0, 8 * s), 15 * s, 0});
        // Without a card only the shadow is painted.
        if (m_card) {
            paintCharacterFace(painter, m_box, m_card->imageAsset, 8 * s, ImageFit::Fill, this);
        }
    }

private:
    CharacterPtr m_card;
    double m_scale;
    QRectF m_box;
};

// A label over a value in a white framed box.
class CompactDetailRow : public QWidget {
public:
    // A small, spaced, heavy label tinted to 70% of `color` sits above a larger ink value of up to
    // two lines, both centred. Paddings are rounded after scaling, so at s = 1.5 the margins are
    // 12 and the spacing is 3.
    CompactDetailRow(const QString& label, const QString& value, const QColor& color, double s,
                     QWidget* parent)
        : QWidget(parent), m_s(s)
    {
        auto* column = new QVBoxLayout(this);
        const int pad = int(std::lround(8 * s));
        column->setContentsMargins(pad, pad, pad, pad);
        column->setSpacing(int(std::lround(2 * s)));
        auto* top = new ElidedLabel(label, this);
        QFont font = appFont(9 * s, 800);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5 * s);
        top->setTextFont(font);
        top->setColor(withOpacity(color, 0.7));
        top->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        auto* bottom = new ElidedLabel(value, this);
        bottom->setTextFont(appFont(14 * s, 900));
        bottom->setColor(QColor::fromRgba(Palette::ink));
        bottom->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        bottom->setMaxLines(2);
        column->addWidget(top);
        column->addWidget(bottom);
    }

protected:
    // A white panel with a 1px border and a corner radius of 12·s is painted behind the child
    // labels, which the layout draws on top.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PanelStyle style;
        style.fill = Qt::white;
        style.border = QColor::fromRgba(Palette::characterBoxBorder);
        style.borderWidth = 1;
        style.radius = 12 * m_s;
        paintPanel(painter, QRectF(rect()), style);
    }

private:
    double m_s;
};

// A framed box around the ability text.
class AbilityBox : public QWidget {
public:
    // The ability text sits inside a 12·s margin at a 1.4 line height.
    AbilityBox(const QString& text, double s, QWidget* parent) : QWidget(parent), m_s(s)
    {
        auto* layout = new QVBoxLayout(this);
        const int pad = int(std::lround(12 * s));
        layout->setContentsMargins(pad, pad, pad, pad);
        auto* label = new ElidedLabel(text, this);
        label->setTextFont(appFont(13 * s, 600));
        label->setColor(QColor::fromRgba(Palette::ink));
        label->setMaxLines(0);
        label->setLineHeight(1.4);
        layout->addWidget(label);
        setObjectName(QStringLiteral("CharacterAbilityBox"));
    }

protected:
    // The fill is white at 60% opacity, so whatever lies behind the box shows faintly through it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PanelStyle style;
        style.fill = withOpacity(Qt::white, 0.6);
        style.border = QColor::fromRgba(Palette::tan);
        style.borderWidth = 1;
        style.radius = 8 * m_s;
        paintPanel(painter, QRectF(rect()), style);
    }

private:
    double m_s;
};

} // namespace

// The layout is compact when the window is narrower than 500·scale. panelWidth does not depend on
// that choice. Example: width 480 at scale 1 is compact, giving picture 140, name 18 and gap 16.
// Width 800 at scale 1.5 is not below 750, so it gives picture 255, name 30, gap 30 and panel 720.
CharacterDetailsLayout characterDetailsLayout(double windowWidth, double scale)
{
    const bool compact = windowWidth < 500 * scale;
    return CharacterDetailsLayout{
        .scale = scale,
        .compact = compact,
        .panelWidth = 480 * scale,
        .pictureWidth = (compact ? 140 : 170) * scale,
        .nameSize = (compact ? 18 : 20) * scale,
        .gap = (compact ? 16 : 20) * scale,
    };
}

// The window's width is combined with the dialogs' scale for the window's full size.
CharacterDetailsLayout characterDetailsLayout(const QSize& window)
{
    return characterDetailsLayout(window.width(), dialogScaleForWindow(window));
}

namespace {

// Takes every item out of a part's layout; its widgets go after the event being handled.
void clearLayout(QLayout* layout)
{
    // takeAt(0) is repeated until the layout is empty. Each widget is hidden at once and destroyed
    // later, from the event loop, so a widget whose own event led here is not destroyed under that
    // handler. The item no longer belongs to the layout, so it is deleted here.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// The header (caption and name) and the body (picture, figures, ability) for a window:
// filled at opening and anew when the window changes the popup's layout.
void fillCharacterDetails(QWidget* title, QWidget* content, const CharacterPtr& card, const QSize& window)
{
    const CharacterDetailsLayout layout = characterDetailsLayout(window);
    const double s = layout.scale;
    const AppLocalizations& l10n = AppLocalizations::of();

    // The cast relies on the title already having a QVBoxLayout, which buildCharacterDetailsDialog
    // installs before its first call.
    auto* titleColumn = static_cast<QVBoxLayout*>(title->layout());
    clearLayout(titleColumn);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(0);
    auto* caption = new ElidedLabel(pickText(l10n, kCaption), title);
    QFont captionFont = appFont(10 * s, 900);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2 * s);
    caption->setTextFont(captionFont);
    caption->setColor(QColor::fromRgba(Palette::shade(97)));
    // A null card shows an empty name.
    auto* name = new ElidedLabel(card ? card->name : QString(), title);
    name->setObjectName(QStringLiteral("CharacterDetailsName"));
    name->setTextFont(appFont(layout.nameSize, 900));
    name->setColor(QColor::fromRgba(Palette::ink));
    name->setMaxLines(2);
    titleColumn->addWidget(caption);
    titleColumn->addWidget(name);

    // The body's direction depends on the window, so the whole body is a fresh child.
    if (QLayout* old = content->layout()) {
        clearLayout(old);
        delete old;
    }
    // All of the body lives in `inner`, so swapping the vertical and horizontal arrangement means
    // building a fresh child under a one-item holder.
    auto* inner = new QWidget(content);
    auto* holder = new QVBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(inner);
    auto* picture = new DetailsPicture(card, layout.pictureWidth, s, inner);
    picture->setObjectName(QStringLiteral("CharacterDetailsPicture"));

    auto* info = new QWidget(inner);
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(0);
    // The row has no parent. infoColumn takes it over when it is added below.
    auto* items = new QHBoxLayout;
    items->setSpacing(int(std::lround(6 * s)));
    // Without a card no figure boxes are made. The stretch factors 3:2:2 give the cost box 3/7 of
    // the row's free width.
    if (card) {
        items->addWidget(new CompactDetailRow(dialogText(DialogText::CostLabel), costLabel(*card, l10n),
                                              QColor::fromRgba(Palette::brown), s, info),
                         3);
        items->addWidget(new CompactDetailRow(pickText(l10n, kPointsLabel), QString::number(card->points),
                                              QColor::fromRgba(Palette::caramel), s, info),
                         2);
        items->addWidget(new CompactDetailRow(dialogText(DialogText::DiaLabel),
                                              QString::number(card->diamonds),
                                              QColor::fromRgba(Palette::diamondBlue), s, info),
                         2);
    }
    infoColumn->addLayout(items);
    // The ability box and the 12·s space before it appear only when the ability text is not empty.
    const QString ability = card ? abilityLabel(*card, l10n) : QString();
    if (!ability.isEmpty()) {
        infoColumn->addSpacing(int(std::lround(12 * s)));
        infoColumn->addWidget(new AbilityBox(ability, s, info));
    }
    // The stretch keeps the figures and ability at the top when the column is taller than its
    // content.
    infoColumn->addStretch(1);

    // Compact puts the picture above the information. Otherwise the two sit side by side.
    QBoxLayout* body = layout.compact ? static_cast<QBoxLayout*>(new QVBoxLayout(inner))
                                      : static_cast<QBoxLayout*>(new QHBoxLayout(inner));
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    if (layout.compact) {
        body->addWidget(picture, 0, Qt::AlignLeft);
        // The picture already has 1.5·pad of padding below its box, so that is taken off the gap,
        // clamped at zero. Example with compact at s = 1: 16 − 18 gives 0.
        body->addSpacing(std::max(0, int(std::lround(layout.gap - 12 * s * 1.5))));
        body->addWidget(info);
    } else {
        body->addWidget(picture, 0, Qt::AlignTop);
        // Side by side, the picture's right padding is one pad, so at s = 1 the space is 20 − 12 =
        // 8.
        body->addSpacing(std::max(0, int(std::lround(layout.gap - 12 * s))));
        body->addWidget(info, 1);
    }
}

} // namespace

// The title needs its QVBoxLayout before the first fill, because fillCharacterDetails casts the
// title's layout to that type and reuses it.
DraggablePeekDialog* buildCharacterDetailsDialog(const CharacterPtr& card, const QSize& window)
{
    const double s = dialogScaleForWindow(window);
    auto* title = new QWidget;
    new QVBoxLayout(title);
    auto* content = new QWidget;
    fillCharacterDetails(title, content, card, window);

    // The button is made at 13·s. When the scale later changes, followWindow rescales it by ratio.
    auto* close = makeFilledDialogButton(pickText(AppLocalizations::of(), kClose), 13 * s);
    close->setObjectName(QStringLiteral("CharacterDetailsClose"));
    auto* dialog = new DraggablePeekDialog(title, content, {close});
    dialog->setObjectName(QStringLiteral("CharacterDetailsDialog"));
    // The frame asks for the panel width again for each window size.
    dialog->setWidthRule([](const QSize& w) { return characterDetailsLayout(w).panelWidth; });
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dismissModalRoute(dialog); });
    // The rebuild runs only when the full CharacterDetailsLayout, compared field by field, differs
    // from the one the parts were last filled for. It holds a copy of the card, so every refill
    // shows the same card.
    followWindow(dialog, rebuildWhenMeasuresChange<CharacterDetailsLayout>(
                             window, [](const QSize& w) { return characterDetailsLayout(w); },
                             [title, content, card](const QSize& w) {
                                 fillCharacterDetails(title, content, card, w);
                             }));
    return dialog;
}

void showCharacterDetails(QWidget* context, const CharacterPtr& card)
{
    // A null context or an empty card opens nothing.
    if (context == nullptr || !card) {
        return;
    }
    const QSize window = dialogWindowSize(context);
    // The empty continuation, tied to `context`, lets the call return at once and discard the
    // dialog's result.
    QCoro::connect(openPeekDialog<bool>(context, buildCharacterDetailsDialog(card, window), true), context,
                   [](const std::optional<bool>&) {});
}

std::function<void(const CharacterPtr&)> characterDetailsOpener(QWidget* context)
{
    // The QPointer turns null when the context widget is destroyed, so a later long press does
    // nothing.
    return [guard = QPointer<QWidget>(context)](const CharacterPtr& card) {
        if (guard) {
            showCharacterDetails(guard, card);
        }
    };
}
