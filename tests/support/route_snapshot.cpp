/*
 * Turns a widget tree into readable lines and compares pictures of views. describe walks the
 * visible children depth first, orders siblings by place, names each by object or class name with
 * a running index, and appends its box in root coordinates and whatItShows text. describeTable
 * puts panel-wide lines first (board, hidden marks, items in flight, banner, dice, busy flags),
 * then the view lines. lineDifference compares two line lists as sets. The picture helpers grab a
 * view, count and box the differing pixels, and build a side-by-side picture; waitForPictures
 * belongs before a grab so backdrops have settled.
 */
#include "support/route_snapshot.h"

#include "widgets/cards/activated_character_stack.h"
#include "widgets/cards/back_stacks.h"
#include "widgets/cards/character_tile.h"
#include "widgets/cards/hand_pearl_layout.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/table_background.h"
#include "widgets/table/end_of_turn_prompt_card.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/lobby/lobby_button.h"
#include "widgets/table/lobby/lobby_seat_card.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/opponent/opponent_stat_text.h"
#include "widgets/table/opponent/outlined_text.h"
#include "widgets/table/stat_icon_text.h"
#include "widgets/table/table_controls.h"
#include "widgets/table/table_overlays.h"
#include "widgets/voice/voice_mic_indicator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <algorithm>

namespace route_check {

namespace {

// A null card prints "-", so an empty place still yields a token in the line.
QString cardId(const CharacterPtr& card)
{
    return card ? QString::number(card->id) : QStringLiteral("-");
}

QString pearlText(const PearlPtr& pearl)
{
    return pearl ? QStringLiteral("%1:%2").arg(pearl->id).arg(pearl->value) : QStringLiteral("-");
}

QString opacityText(double opacity)
{
    // At or below 0 gives " hidden", between 0 and 1 gives " faded", 1 or more gives nothing; the
    // leading space lets it follow the id directly, e.g. opacity 0.5 on card 7 reads "card 7
    // faded".
    return opacity <= 0 ? QStringLiteral(" hidden") : opacity < 1 ? QStringLiteral(" faded") : QString();
}

QString tapText(const QWidget& w)
{
    // Only TappableCard views can add " tap"; every other view adds nothing.
    if (auto* card = dynamic_cast<const TappableCard*>(&w))
        return card->hasTapAction() ? QStringLiteral(" tap") : QString();
    return {};
}

// What one view shows, for the views whose state can be read; empty for the others, whose
// place alone is listed.
QString whatItShows(const QWidget& w)
{
    // The casts are tried in order and the first match wins, so a view that is also a QLabel or
    // QAbstractButton is described by any earlier branch it matches; the generic Qt branches come
    // last for that reason.
    if (auto* v = dynamic_cast<const StatIconText*>(&w))
        return v->props().text;
    if (auto* v = dynamic_cast<const OpponentStatText*>(&w))
        return v->props().text;
    if (auto* v = dynamic_cast<const ElidedLabel*>(&w))
        return v->text();
    if (auto* v = dynamic_cast<const OutlinedText*>(&w))
        return v->text();
    if (auto* v = dynamic_cast<const QLabel*>(&w))
        return v->text();
    if (auto* v = dynamic_cast<const CharacterTile*>(&w))
        return QStringLiteral("card %1%2").arg(cardId(v->props().card), opacityText(v->props().opacity));
    if (auto* v = dynamic_cast<const MarketPearlTile*>(&w))
        return QStringLiteral("pearl %1%2").arg(pearlText(v->props().card), opacityText(v->props().opacity));
    if (auto* v = dynamic_cast<const HandPearlTile*>(&w))
        return QStringLiteral("pearl %1%2%3")
            .arg(pearlText(v->props().card), v->props().selected ? QStringLiteral(" selected") : QString(),
                 opacityText(v->props().opacity));
    if (auto* v = dynamic_cast<const HandPearlLayout*>(&w)) {
        QStringList pearls;
        for (const PearlPtr& p : v->props().hand)
            pearls << pearlText(p) + (v->props().hiddenIds.contains(p ? p->id : 0)
                                          ? QStringLiteral("(hidden)")
                                          : QString());
        return QStringLiteral("hand [%1] backs %2")
            .arg(pearls.join(QLatin1Char(' ')))
            .arg(v->props().backCount);
    }
    if (auto* v = dynamic_cast<const ActivatedCharacterStack*>(&w)) {
        QStringList ids;
        for (const CharacterPtr& c : v->props().cards)
            ids << cardId(c);
        return QStringLiteral("activated [%1]").arg(ids.join(QLatin1Char(' ')));
    }
    if (auto* v = dynamic_cast<const DiamondCardStack*>(&w))
        return QStringLiteral("diamonds %1 drawn %2")
            .arg(v->props().count)
            .arg(v->props().visibleCount ? QString::number(*v->props().visibleCount) : QStringLiteral("all"));
    if (auto* v = dynamic_cast<const PearlBackStack*>(&w))
        return QStringLiteral("backs %1 drawn %2").arg(v->props().count).arg(v->props().drawnCount);
    if (auto* v = dynamic_cast<const TurnLedIndicator*>(&w))
        return QStringLiteral("lamps %1/%2").arg(v->actionsLeft()).arg(v->total());
    if (auto* v = dynamic_cast<const VoiceMicIndicator*>(&w)) {
        const auto& m = v->mark();
        return QStringLiteral("mic%1%2%3")
            .arg(m.shown ? QStringLiteral(" shown") : QStringLiteral(" none"),
                 m.active ? QStringLiteral(" active") : QString(),
                 m.blinking ? QStringLiteral(" blinking") : QString());
    }
    if (auto* v = dynamic_cast<const LobbySeatCard*>(&w))
        return QStringLiteral("seat %1 | %2 | %3 | %4")
            .arg(v->nameText(), v->roleText(), v->pointsText(), v->trailingText());
    if (auto* v = dynamic_cast<const LobbyButton*>(&w))
        return QStringLiteral("%1%2").arg(v->label(), v->isActive() ? QStringLiteral(" active") : QString());
    if (auto* v = dynamic_cast<const EndOfTurnPromptCard*>(&w))
        return QStringLiteral("prompt %1 | %2 | %3")
            .arg(v->copy().title, v->copy().message, v->copy().confirmLabel);
    if (auto* v = dynamic_cast<const TurnBannerOverlay*>(&w))
        return QStringLiteral("banner %1").arg(v->name());
    if (auto* v = dynamic_cast<const DiceAnimationOverlay*>(&w))
        return QStringLiteral("dice %1").arg(v->value());
    if (auto* v = dynamic_cast<const QAbstractButton*>(&w))
        return QStringLiteral("%1%2%3").arg(
            v->text(), v->isEnabled() ? QString() : QStringLiteral(" disabled"),
            v->isCheckable() && v->isChecked() ? QStringLiteral(" checked") : QString());
    return {};
}

QString className(const QWidget& w)
{
    const QString objectName = w.objectName();
    // A set objectName replaces the class name, so it changes both the path in the lines and what
    // leaveOut matches.
    return objectName.isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : objectName;
}

void describe(const QWidget& root, const QWidget& w, const QString& path, const QSet<QString>& leaveOut,
              QStringList& lines)
{
    QList<const QWidget*> children;
    for (QObject* o : w.children()) {
        auto* child = qobject_cast<QWidget*>(o);
        // isVisibleTo(&root) judges visibility only up to root, so a root that is not on screen
        // still lists its children; views with no area are dropped.
        if (!child || !child->isVisibleTo(&root) || child->width() <= 0 || child->height() <= 0)
            continue;
        // The motion layer is always skipped, since describeTable reports its item count on its
        // own line; leaveOut is matched against both the object name and the class name.
        if (qobject_cast<MotionLayer*>(child) || leaveOut.contains(className(*child)) ||
            leaveOut.contains(QString::fromLatin1(child->metaObject()->className())))
            continue;
        children << child;
    }
    // Siblings of one kind are told apart by their place, not by when they were made.
    std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        // Top to bottom, then left to right; stable_sort keeps the children's own order for views
        // at the same place.
        return std::make_pair(a->y(), a->x()) < std::make_pair(b->y(), b->x());
    });
    QHash<QString, int> seen;
    for (const QWidget* child : children) {
        const QString name = className(*child);
        // The first sibling of a name has no suffix and later ones get "#1", "#2"; e.g. two
        // CharacterTile at y 10, x 0 and x 50, give "/CharacterTile" and "/CharacterTile#1".
        const int n = seen[name]++;
        const QString childPath =
            path + QLatin1Char('/') + name + (n ? QStringLiteral("#%1").arg(n) : QString());
        // The place is mapped into root coordinates, so it does not depend on how the containers
        // in between are offset.
        const QRect box(child->mapTo(&root, QPoint(0, 0)), child->size());
        QString line = QStringLiteral("%1 @%2,%3 %4x%5")
                           .arg(childPath)
                           .arg(box.x())
                           .arg(box.y())
                           .arg(box.width())
                           .arg(box.height());
        const QString shows = whatItShows(*child) + tapText(*child);
        if (!shows.isEmpty())
            line += QStringLiteral(": ") + shows;
        lines << line;
        // Depth first: a child's descendants follow its own line before its next sibling.
        describe(root, *child, childPath, leaveOut, lines);
    }
}

QString marksText(const TableMarks& m)
{
    // A settled table prints one word and skips every part below.
    if (m.settled())
        return QStringLiteral("settled");
    QStringList parts;
    // Sets have no fixed order, so the numbers are sorted to keep the text the same from run to
    // run.
    const auto ints = [](const QSet<int>& set) {
        QList<int> list = set.values();
        std::sort(list.begin(), list.end());
        QStringList texts;
        for (int v : list)
            texts << QString::number(v);
        return texts.join(QLatin1Char(','));
    };
    if (!m.hiddenMarketPearlSlots.isEmpty())
        parts << QStringLiteral("market pearl slots ") + ints(m.hiddenMarketPearlSlots);
    if (!m.hiddenMarketCharacterSlots.isEmpty())
        parts << QStringLiteral("market character slots ") + ints(m.hiddenMarketCharacterSlots);
    if (!m.hiddenHandPearlIds.isEmpty())
        parts << QStringLiteral("hand pearls ") + ints(m.hiddenHandPearlIds);
    if (!m.hiddenPortalCardIds.isEmpty())
        parts << QStringLiteral("portal cards ") + ints(m.hiddenPortalCardIds);
    if (!m.hiddenActivatedCardIds.isEmpty())
        parts << QStringLiteral("activated cards ") + ints(m.hiddenActivatedCardIds);
    if (m.hiddenDiamondCount)
        parts << QStringLiteral("diamond cards %1").arg(m.hiddenDiamondCount);
    for (auto it = m.incomingHandCounts.begin(); it != m.incomingHandCounts.end(); ++it)
        parts << QStringLiteral("incoming %1:%2").arg(it.key()).arg(it.value());
    // Only the sizes of the two hold collections are printed, not their contents.
    if (!m.marketPearlSlotHolds.isEmpty() || !m.marketCharacterSlotHolds.isEmpty())
        parts << QStringLiteral("slot holds %1/%2")
                     .arg(m.marketPearlSlotHolds.size())
                     .arg(m.marketCharacterSlotHolds.size());
    return parts.join(QStringLiteral("; "));
}

} // namespace

QStringList describeViews(const QWidget& root, const QSet<QString>& leaveOut)
{
    QStringList lines;
    // The root itself gets no line; its children's paths start with "/" because the root path is
    // empty.
    describe(root, root, QString(), leaveOut, lines);
    return lines;
}

QStringList describeTable(const GamePanel& panel, QSet<QString> leaveOut)
{
    QStringList lines;
    // The first true check among lobby, wide and narrow decides, so a panel reporting more than
    // one shows only the earliest.
    lines << QStringLiteral("board: %1")
                 .arg(panel.lobbyShown()         ? QStringLiteral("lobby")
                      : panel.wideBoardShown()   ? QStringLiteral("wide")
                      : panel.narrowBoardShown() ? QStringLiteral("narrow")
                                                 : QStringLiteral("none"));
    lines << QStringLiteral("hidden: ") + marksText(panel.tableMarks());
    // findChild searches all descendants; with no layer the count reads 0.
    const auto* layer = panel.findChild<MotionLayer*>();
    lines << QStringLiteral("in flight: %1").arg(layer ? layer->itemCount() : 0);
    lines << QStringLiteral("banner: %1").arg(panel.banner() ? panel.banner()->name : QStringLiteral("none"));
    lines << QStringLiteral("dice: %1")
                 .arg(panel.diceValue() ? QString::number(*panel.diceValue()) : QStringLiteral("none"));
    lines << QStringLiteral("busy: market %1, deck %2").arg(panel.displayBusy()).arg(panel.deckBusy());
    // The countdown has its own check (it runs from the change the table saw, not from the state).
    leaveOut.insert(QStringLiteral("CountdownOverlay"));
    lines << describeViews(panel, leaveOut);
    return lines;
}

QString lineDifference(const QStringList& expected, const QStringList& got, int most)
{
    QStringList out;
    // Comparison is by membership: a line present in both lists counts as equal wherever it sits
    // and however often it repeats.
    const QSet<QString> inGot(got.begin(), got.end());
    const QSet<QString> inExpected(expected.begin(), expected.end());
    for (const QString& line : expected)
        if (!inGot.contains(line) && out.size() < most)
            out << QStringLiteral("  - ") + line;
    for (const QString& line : got)
        if (!inExpected.contains(line) && out.size() < most)
            out << QStringLiteral("  + ") + line;
    // Reached only when every line of each list is in the other yet the lists still differ.
    if (out.isEmpty() && expected != got)
        out << QStringLiteral("  (the same lines in another order)");
    return out.join(QLatin1Char('\n'));
}

void waitForPictures(QWidget& window)
{
    const auto pending = [&] {
        for (const TableBackground* background : window.findChildren<TableBackground*>())
            if (background->backdropPending())
                return true;
        return false;
    };
    // A picture compared before its backdrop came would differ by the stand-in: say so.
    if (!QTest::qWaitFor([&] { return !pending(); }, 20000))
        qWarning("route check: the blurred backdrops did not come within 20 s");
    // One more pass so paints queued after the last backdrop arrived are handled before a grab.
    QCoreApplication::processEvents();
}

QImage pictureOf(QWidget& view)
{
    // ARGB32 gives 32 bits per pixel, which the compare functions rely on when they read scan
    // lines as QRgb.
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += ra[x] != rb[x] ? 1 : 0;
    }
    return count;
}

QRect differenceBox(const QImage& a, const QImage& b)
{
    QRect box;
    if (a.size() != b.size())
        return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (ra[x] != rb[x])
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

QImage differencePicture(const QImage& expected, const QImage& got)
{
    // An 8-pixel margin around the change, clipped to the expected picture; differing sizes or no
    // change yield an empty picture.
    const QRect box = differenceBox(expected, got).adjusted(-8, -8, 8, 8).intersected(expected.rect());
    if (box.isEmpty() || expected.size() != got.size())
        return {};
    // Scale is 1600 / (2 * width), kept between 1 and 4: width 100 gives 8, capped to 4; width 500
    // gives 1; width 1000 gives 0, raised to 1.
    const int scale = std::max(1, std::min(4, 1600 / std::max(1, box.width() * 2)));
    const QSize cell = box.size() * scale;
    // A 2x2 grid of cells with 4-pixel gutters: expected top left, got top right, the marked copy
    // bottom right, and bottom left stays white.
    QImage out(cell.width() * 2 + 4, cell.height() * 2 + 4, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QImage marked = got.copy(box);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            if (expected.pixel(box.x() + x, box.y() + y) != got.pixel(box.x() + x, box.y() + y))
                marked.setPixel(x, y, qRgb(255, 0, 255));
    QPainter p(&out);
    // Drawing into a rect of cell size scales the box up by the chosen factor.
    p.drawImage(QRect(QPoint(0, 0), cell), expected.copy(box));
    p.drawImage(QRect(QPoint(cell.width() + 4, 0), cell), got.copy(box));
    p.drawImage(QRect(QPoint(cell.width() + 4, cell.height() + 4), cell), marked);
    return out;
}

} // namespace route_check
