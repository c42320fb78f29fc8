/*
 * Shows the public rooms panel: a header with a refresh button, then either an empty-state line or
 * a list of rooms, each row with a Join or Watch button. visiblePublicRooms filters the room
 * objects from Props, and PublicRoomsModel holds the result and builds each row's title and
 * subtitle on demand. PublicRoomDelegate paints every row at one shared height taken from
 * PublicRoomRowMetrics. The section picks that height in fitSubtitles by checking whether any
 * row's subtitle needs a second line at the current width, caching the answer per width and model
 * reset. Button clicks are caught by an event filter on the list viewport and reach onJoin only
 * when press and release land on the same row's button.
 */
#include "widgets/social/public_rooms_section.h"

#include "l10n/app_localizations.h"
#include "models/record_reader.h"
#include "models/server_text.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_formats.h"
#include "widgets/social/social_icons.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr QRgb kRoomsPanelFill = Palette::withAlpha(Palette::cream, 0xF2); // at 95 %

constexpr double kPadding = 14;
constexpr double kSpacing = 8;
constexpr double kHeaderSize = 16;
constexpr double kEmptySize = 13;
constexpr double kPanelRadius = 20;
constexpr double kRefreshBox = 36;
constexpr double kRefreshGlyph = 22;
const QColor kJoinColor = QColor::fromRgba(Palette::green);
const QColor kWatchColor = QColor::fromRgba(Palette::watchBlue);
const QColor kSubtitleColor = QColor::fromRgba(Palette::subtitle);
const QColor kDisabledFill = QColor::fromRgba(Palette::withAlpha(Palette::ink, 60));
const QColor kDisabledText = QColor::fromRgba(Palette::highlight(150));

// A JSON number goes through clampedWholeNumber; anything else, including a missing key, gives the
// fallback.
int number(const QJsonValue& v, int fallback)
{
    return v.isDouble() ? clampedWholeNumber(v.toDouble()) : fallback;
}

// Rounds to the nearest pixel, halves away from zero, so 14 × 1.25 = 17.5 becomes 18.
int px(double v)
{
    return int(std::lround(v));
}

} // namespace

QList<QJsonObject> visiblePublicRooms(const QList<QJsonObject>& rooms,
                                      const std::optional<QString>& excludeRoomCode, bool joinableOnly)
{
    QList<QJsonObject> out;
    for (const QJsonObject& room : rooms) {
        // Only an exact JSON true counts: a missing key, a string or the number 1 does not.
        if (joinableOnly && room.value(QStringLiteral("canJoin")) != QJsonValue(true))
            continue;
        // An absent or empty exclusion code filters nothing, so rooms whose own code is empty are
        // not dropped because of it.
        if (excludeRoomCode && !excludeRoomCode->isEmpty() &&
            room.value(QStringLiteral("roomCode")).toString() == *excludeRoomCode)
            continue;
        out << room;
    }
    return out;
}

QString publicRoomsEmptyText(bool listUnreadable)
{
    if (listUnreadable)
        return tr4(QStringLiteral("공개방 목록을 불러오지 못했습니다."),
                   QStringLiteral("The public rooms list could not be read."),
                   QStringLiteral("公開ルームの一覧を読み込めませんでした。"),
                   QStringLiteral("无法读取公开房间列表。"));
    return tr4(QStringLiteral("현재 참여 가능한 공개방이 없습니다."),
               QStringLiteral("No open public rooms right now."),
               QStringLiteral("現在参加できる公開ルームがありません。"),
               QStringLiteral("当前没有可加入的公开房间。"));
}

PublicRoomRow readPublicRoomRow(const QJsonObject& room)
{
    // hostName keeps the struct's default unless the server sent a string, which is then passed
    // through serverNameOr with that default as the fallback.
    PublicRoomRow row;
    const QJsonValue host = room.value(QStringLiteral("hostName"));
    // The code goes back to the server as it came; only what is shown is cut.
    row.roomCode = room.value(QStringLiteral("roomCode")).toString();
    if (host.isString())
        row.hostName = serverNameOr(host.toString(), row.hostName);
    row.playerCount = number(room.value(QStringLiteral("playerCount")), 0);
    // A missing or non-numeric maxPlayers defaults to 5, and both counts default to 0.
    row.maxPlayers = number(room.value(QStringLiteral("maxPlayers")), 5);
    row.canJoin = room.value(QStringLiteral("canJoin")) == QJsonValue(true);
    row.spectatorCount = number(room.value(QStringLiteral("spectatorCount")), 0);
    return row;
}

// --- Model ------------------------------------------------------------------------------

PublicRoomsModel::PublicRoomsModel(QObject* parent) : QAbstractListModel(parent) {}

void PublicRoomsModel::setRooms(QList<QJsonObject> rooms)
{
    // An equal list skips the reset, so the reset count that fitSubtitles keys its cache on
    // changes only when the rooms do.
    if (rooms == m_rooms)
        return;
    beginResetModel();
    m_rooms = std::move(rooms);
    ++m_resets;
    endResetModel();
}

void PublicRoomsModel::retranslate()
{
    // Texts are built on demand in data(), so reporting every row as changed makes views fetch the
    // new language. An empty model has no range to report.
    if (!m_rooms.isEmpty())
        emit dataChanged(index(0), index(int(m_rooms.size()) - 1));
}

PublicRoomLine PublicRoomsModel::line(int row) const
{
    PublicRoomLine line;
    // Out-of-range rows give a default-constructed line rather than failing.
    if (row < 0 || row >= m_rooms.size())
        return line;
    const AppLocalizations& l10n = AppLocalizations::of();
    line.room = readPublicRoomRow(m_rooms.at(row));
    line.title = publicRoomTitle(l10n, line.room.hostName);
    line.subtitle = publicRoomSubtitle(l10n, line.room.roomCode, line.room.canJoin, line.room.playerCount,
                                       line.room.maxPlayers, line.room.spectatorCount);
    return line;
}

int PublicRoomsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rooms.size());
}

QVariant PublicRoomsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rooms.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Title and subtitle are rebuilt from the JSON on each request, while CanJoinRole and
        // RoomCodeRole read the object directly.
        return line(index.row()).title;
    case SubtitleRole:
        return line(index.row()).subtitle;
    case CanJoinRole:
        return m_rooms.at(index.row()).value(QStringLiteral("canJoin")) == QJsonValue(true);
    case RoomCodeRole:
        return m_rooms.at(index.row()).value(QStringLiteral("roomCode")).toString();
    default:
        return {};
    }
}

// --- Row measures and painting ----------------------------------------------------------

PublicRoomRowMetrics::PublicRoomRowMetrics(double s, int lines) : scale(s), subtitleLines(std::max(1, lines))
{
    const QFontMetricsF title(appFont(kTitleSize * s, 700));
    const QFontMetricsF subtitle(appFont(kSubtitleSize * s, 500));
    const QFontMetricsF button(appFont(kButtonTextSize * s, 700));
    // Button height is the taller of its text and its icon, plus vertical padding on both sides.
    buttonHeight = int(std::ceil(std::max(button.height(), kButtonIconSize * s) + 2 * kButtonPadY * s));
    const double texts = title.lineSpacing() + subtitleLines * subtitle.lineSpacing();
    // Row height is the taller of the stacked texts and the button, plus the gap between rows.
    // Because subtitleLines is at least 1, there is always room for one subtitle line.
    rowHeight = int(std::ceil(std::max<double>(texts, buttonHeight) + kRowGap * s));
}

QRect PublicRoomRowMetrics::buttonRect(const QRect& row, const QString& label) const
{
    const QFontMetricsF button(appFont(kButtonTextSize * scale, 700));
    const double width = 2 * kButtonPadX * scale + kButtonIconSize * scale + kIconGap * scale +
                         button.horizontalAdvance(label);
    // content excludes the row gap, so the button is centred in the painted part. For example,
    // rowHeight 60 with a gap of 8 and buttonHeight 32 puts it (52 - 32) / 2 = 10 pixels below the
    // top.
    const int content = rowHeight - px(kRowGap * scale);
    const int w = int(std::ceil(width));
    // right() + 1 is the row's exclusive right edge, so the button ends flush with the row.
    return QRect(row.right() + 1 - w, row.top() + (content - buttonHeight) / 2, w, buttonHeight);
}

double PublicRoomRowMetrics::textWidth(const QRect& row, const QString& label) const
{
    // Clamped at 0 so that a row narrower than its button never yields a negative width to elide
    // against.
    return std::max(0.0, buttonRect(row, label).left() - row.left() - kTextGap * scale);
}

PublicRoomDelegate::PublicRoomDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QStringList publicRoomSubtitleLines(const QString& subtitle, double width, const QFontMetricsF& metrics)
{
    // A subtitle that fits stays on one line, unsplit.
    if (metrics.horizontalAdvance(subtitle) <= width)
        return {subtitle};
    static const QString kSeparator = QStringLiteral(" · ");
    // Otherwise whole " · " pieces go onto the first line while they fit, always including at
    // least the first piece, and the rest goes to a second line. For example, for "A · B · C",
    // where "A · B" fits but "A · B · C" does not, the result is "A · B" and "C".
    const QStringList pieces = subtitle.split(kSeparator);
    QString first = pieces.constFirst();
    int used = 1;
    while (used < pieces.size() && metrics.horizontalAdvance(first + kSeparator + pieces.at(used)) <= width)
        first += kSeparator + pieces.at(used++);
    const QString rest = pieces.mid(used).join(kSeparator);
    // The rest is empty only when the subtitle has no separator, in which case the single too-wide
    // piece is elided to one line.
    if (rest.isEmpty())
        return {metrics.elidedText(first, Qt::ElideRight, width)};
    // Each line is elided on its own, so a first piece wider than the text column is still cut.
    return {metrics.elidedText(first, Qt::ElideRight, width),
            metrics.elidedText(rest, Qt::ElideRight, width)};
}

void PublicRoomDelegate::setSubtitleLines(int lines)
{
    // The same count needs no re-measure and no size-hint signal.
    if (lines == m_metrics.subtitleLines)
        return;
    m_metrics = PublicRoomRowMetrics(m_metrics.scale, lines);
    // An invalid index tells the view that every row's size hint may have changed, which a list
    // with uniform item sizes needs before it re-measures.
    emit sizeHintChanged(QModelIndex());
}

void PublicRoomDelegate::setScale(double scale)
{
    const int before = m_metrics.rowHeight;
    m_metrics = PublicRoomRowMetrics(scale, m_metrics.subtitleLines);
    // The list keeps the one row size it measured: it measures again.
    if (m_metrics.rowHeight != before)
        emit sizeHintChanged(QModelIndex());
}

QString PublicRoomDelegate::buttonLabel(bool canJoin)
{
    return canJoin ? tr4(QStringLiteral("참여"), QStringLiteral("Join"), QStringLiteral("参加"),
                         QStringLiteral("加入"))
                   : tr4(QStringLiteral("구경"), QStringLiteral("Watch"), QStringLiteral("観戦"),
                         QStringLiteral("观战"));
}

QRect PublicRoomDelegate::buttonRect(const QRect& row, bool canJoin) const
{
    return m_metrics.buttonRect(row, buttonLabel(canJoin));
}

QSize PublicRoomDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The list gives every row its full width; only the height is the row's own.
    return QSize(1, m_metrics.rowHeight);
}

void PublicRoomDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const double s = m_metrics.scale;
    const bool canJoin = index.data(PublicRoomsModel::CanJoinRole).toBool();
    const QString label = buttonLabel(canJoin);
    const QRect row = option.rect;
    const QRect button = m_metrics.buttonRect(row, label);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    // Title and subtitle, one line each, centred together beside the button.
    const QFont titleFont = appFont(PublicRoomRowMetrics::kTitleSize * s, 700);
    const QFont subtitleFont = appFont(PublicRoomRowMetrics::kSubtitleSize * s, 500);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // The text column ends kTextGap before this row's button, whose width depends on whether the
    // label is Join or Watch.
    const double textWidth = m_metrics.textWidth(row, label);
    const double content = m_metrics.rowHeight - PublicRoomRowMetrics::kRowGap * s;
    // The split is repeated per row at paint time: a row uses two lines only if its own subtitle
    // needs them, and is centred within the shared height fitSubtitles chose.
    const QStringList subtitle = publicRoomSubtitleLines(
        index.data(PublicRoomsModel::SubtitleRole).toString(), textWidth, subtitleMetrics);
    const double textsHeight = titleMetrics.lineSpacing() + subtitle.size() * subtitleMetrics.lineSpacing();
    // Centred within content, the row height less the gap, so the gap stays below the texts.
    double y = row.top() + (content - textsHeight) / 2.0;
    painter->setFont(titleFont);
    painter->setPen(QColor::fromRgba(Palette::ink));
    painter->drawText(
        QPointF(row.left(), y + titleMetrics.ascent()),
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    y += titleMetrics.lineSpacing();
    painter->setFont(subtitleFont);
    painter->setPen(kSubtitleColor);
    for (const QString& line : subtitle) {
        painter->drawText(QPointF(row.left(), y + subtitleMetrics.ascent()), line);
        y += subtitleMetrics.lineSpacing();
    }

    // The button, drawn as the social sheets' filled buttons look.
    QColor fill = canJoin ? kJoinColor : kWatchColor;
    // Disabled wins over pressed, so while connecting a pressed row is not darkened.
    if (!m_enabled)
        fill = kDisabledFill;
    else if (index.row() == m_pressed)
        fill = fill.darker(120);
    const QColor ink = m_enabled ? QColor(Qt::white) : kDisabledText;
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    const double radius = PublicRoomRowMetrics::kButtonRadius * s;
    painter->drawRoundedRect(QRectF(button), radius, radius);
    const QFont buttonFont = appFont(PublicRoomRowMetrics::kButtonTextSize * s, 700);
    const double icon = PublicRoomRowMetrics::kButtonIconSize * s;
    const double left = button.left() + PublicRoomRowMetrics::kButtonPadX * s;
    paintMaterialIcon(*painter, QRectF(left, button.center().y() + 0.5 - icon / 2, icon, icon),
                      canJoin ? SocialIcon::login : SocialIcon::visibility, ink, icon);
    painter->setFont(buttonFont);
    painter->setPen(ink);
    const double textLeft = left + icon + PublicRoomRowMetrics::kIconGap * s;
    // The label fills the space from after the icon to the button's right edge, left-aligned and
    // vertically centred.
    painter->drawText(QRectF(textLeft, button.top(), button.right() + 1 - textLeft, button.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, label);
    painter->restore();
}

// --- Section ----------------------------------------------------------------------------

PublicRoomsSection::PublicRoomsSection(Props props, QWidget* parent)
    : QWidget(parent), m_props(std::move(props))
{
    setObjectName(QStringLiteral("PublicRoomsSection"));
    m_layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    m_title = new ElidedLabel;
    m_title->setColor(QColor::fromRgba(Palette::ink));
    header->addWidget(m_title, 1);
    m_refresh = new SocialIconButton(SocialIcon::refresh, QString(), QColor::fromRgba(Palette::green));
    // Refresh only forwards to the page's callback, if one is set; the section does not fetch
    // anything itself.
    connect(m_refresh, &QAbstractButton::clicked, this, [this] {
        if (m_props.onRefresh)
            m_props.onRefresh();
    });
    header->addWidget(m_refresh);
    m_layout->addLayout(header);

    m_emptyText = new ElidedLabel;
    m_emptyText->setColor(kSubtitleColor);
    m_emptyText->setMaxLines(0);
    m_layout->addWidget(m_emptyText);

    m_model = new PublicRoomsModel(this);
    m_delegate = new PublicRoomDelegate(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("publicRoomsList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Every row has the same height, so the list places thousands without asking each.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    // As tall as its rows: the screen around it scrolls, and the wheel goes on to it.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed vertical policy keeps the layout from squeezing or stretching the list away from the
    // height fitSubtitles sets.
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // Tracking lets moves without a pressed button reach the event filter, which switches the hand
    // cursor on and off.
    m_list->setMouseTracking(true);
    // The filter sits on the viewport, where the view receives mouse events, so button presses are
    // handled before the view sees them.
    m_list->viewport()->installEventFilter(this);
    m_layout->addWidget(m_list);
    // A taller place than the rows need leaves the room under them.
    m_layout->addStretch(1);

    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this,
            [this] { applyLanguageAndScale(); });
    // Run once here so the header, sizes and the first set of rows exist before the widget is
    // shown.
    applyLanguageAndScale();
}

void PublicRoomsSection::setProps(Props props)
{
    // The page hands over the same list on every build until a fetch replaces it: then
    // there is nothing to read again.
    const bool sameRooms =
        props.rooms.size() == m_props.rooms.size() && props.rooms.constData() == m_props.rooms.constData() &&
        props.excludeRoomCode == m_props.excludeRoomCode && props.joinableOnly == m_props.joinableOnly;
    const bool rescaled = !qFuzzyCompare(props.scale, m_props.scale);
    const bool connectingChanged = props.connecting != m_props.connecting;
    const bool unreadableChanged = props.listUnreadable != m_props.listUnreadable;
    m_props = std::move(props);
    if (unreadableChanged)
        m_emptyText->setText(publicRoomsEmptyText(m_props.listUnreadable));
    // A rescale already runs updateRows inside applyLanguageAndScale, so the separate row update
    // is needed only when the scale stays the same.
    if (rescaled) {
        applyLanguageAndScale();
    } else if (!sameRooms) {
        updateRows();
    }
    if (connectingChanged) {
        // The delegate only stores the flag, so the viewport is repainted to grey or restore the
        // buttons.
        m_delegate->setEnabledButtons(!m_props.connecting);
        m_list->viewport()->update();
    }
}

void PublicRoomsSection::applyLanguageAndScale()
{
    const double s = m_props.scale;
    const int pad = px(kPadding * s);
    m_layout->setContentsMargins(pad, pad, pad, pad);
    m_layout->setSpacing(px(kSpacing * s));
    m_title->setTextFont(appFont(kHeaderSize * s, 800));
    m_title->setText(tr4(QStringLiteral("참여 가능한 공개방"), QStringLiteral("Open Public Rooms"),
                         QStringLiteral("参加できる公開ルーム"), QStringLiteral("可加入的公开房间")));
    const QString refresh = tr4(QStringLiteral("새로고침"), QStringLiteral("Refresh"), QStringLiteral("更新"),
                                QStringLiteral("刷新"));
    m_refresh->setToolTip(refresh);
    m_refresh->setAccessibleName(refresh);
    m_refresh->setFixedSize(px(kRefreshBox * s), px(kRefreshBox * s));
    m_refresh->setGlyphSize(kRefreshGlyph * s);
    m_emptyText->setTextFont(appFont(kEmptySize * s, 400));
    m_emptyText->setText(publicRoomsEmptyText(m_props.listUnreadable));
    // setScale re-measures the row height and signals the list only if the height changed.
    m_delegate->setScale(s);
    // Cleared because fonts and labels may have changed subtitle widths even when the width and
    // reset count did not, so fitSubtitles must measure again.
    m_fittedFor.reset();
    m_delegate->setEnabledButtons(!m_props.connecting);
    // The rows' texts change with the language, their heights with the scale.
    m_model->retranslate();
    updateRows();
    m_list->viewport()->update();
    update();
}

QString PublicRoomsSection::emptyText() const
{
    return m_emptyText->text();
}

double PublicRoomsSection::widestLine() const
{
    // The width the header needs on one line: the margins, the title's advance rounded up, the
    // spacing (0 when the layout reports a negative default) and the refresh button.
    const QMargins margins = m_layout->contentsMargins();
    const QFontMetricsF title(appFont(kHeaderSize * m_props.scale, 800));
    return margins.left() + margins.right() + std::ceil(title.horizontalAdvance(m_title->text())) +
           std::max(0, m_layout->spacing()) + m_refresh->width();
}

void PublicRoomsSection::updateRows()
{
    // Filtering runs before fitting so that the fit measures only the rows actually shown.
    m_model->setRooms(visiblePublicRooms(m_props.rooms, m_props.excludeRoomCode, m_props.joinableOnly));
    fitSubtitles();
    // Exactly one of the empty-state text and the list is visible.
    m_empty = m_model->rowCount() == 0;
    m_emptyText->setVisible(m_empty);
    m_list->setVisible(!m_empty);
}

void PublicRoomsSection::fitSubtitles()
{
    // The list's rows all have one height: two subtitle lines where any row needs them.
    const int listWidth = width() - m_layout->contentsMargins().left() - m_layout->contentsMargins().right();
    // Each row's texts are made and measured: with a thousand rooms that is tens of
    // milliseconds, too much for every layout pass of the screen around.
    const std::pair<int, int> fitFor{listWidth, m_model->resetCount()};
    // The same width and the same model reset mean the earlier result still holds.
    if (m_fittedFor == fitFor)
        return;
    m_fittedFor = fitFor;
    // Counts the measurements actually made, not the calls that returned early.
    ++m_subtitleFits;
    const QRect row(0, 0, std::max(0, listWidth), m_delegate->metrics().rowHeight);
    const QFontMetricsF subtitle(appFont(PublicRoomRowMetrics::kSubtitleSize * m_props.scale, 500));
    int lines = 1;
    // Stops at the first row that needs two lines, since one such row is enough to decide the
    // shared height.
    for (int i = 0; i < m_model->rowCount() && lines == 1; ++i) {
        const PublicRoomLine line = m_model->line(i);
        const double room =
            m_delegate->metrics().textWidth(row, PublicRoomDelegate::buttonLabel(line.room.canJoin));
        lines = int(publicRoomSubtitleLines(line.subtitle, room, subtitle).size());
    }
    m_delegate->setSubtitleLines(lines);
    // A widget cannot be taller than QWIDGETSIZE_MAX; past that the last rooms are cut off.
    const qint64 height = qint64(m_model->rowCount()) * m_delegate->metrics().rowHeight;
    m_list->setFixedHeight(int(std::min<qint64>(height, QWIDGETSIZE_MAX)));
}

void PublicRoomsSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Refits after the base handler, because a new width may change which subtitles need two
    // lines; height-only resizes hit the cache.
    fitSubtitles();
}

QStringList PublicRoomsSection::rowTitles() const
{
    QStringList out;
    // Built through the model, the same way data() builds them for the delegate.
    for (int row = 0; row < m_model->rowCount(); ++row)
        out << m_model->line(row).title;
    return out;
}

QStringList PublicRoomsSection::rowSubtitles() const
{
    QStringList out;
    for (int row = 0; row < m_model->rowCount(); ++row)
        out << m_model->line(row).subtitle;
    return out;
}

QWidget* PublicRoomsSection::refreshButton() const
{
    return m_refresh;
}

QRect PublicRoomsSection::buttonRect(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    const QModelIndex index = m_model->index(row);
    // visualRect is the row's rectangle in viewport coordinates, the same one the delegate paints
    // in, so the result lines up with the painted button.
    return m_delegate->buttonRect(m_list->visualRect(index),
                                  index.data(PublicRoomsModel::CanJoinRole).toBool());
}

bool PublicRoomsSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    const auto rowOnButton = [this](const QPoint& pos) {
        const QModelIndex index = m_list->indexAt(pos);
        // Returns -1 when the point misses every row or falls beside the button.
        if (!index.isValid() || !buttonRect(index.row()).contains(pos))
            return -1;
        return index.row();
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // A double click arrives in place of the second press, so it is treated as another press.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = rowOnButton(mouse->position().toPoint());
        // A press off the buttons, with another mouse button, or while connecting goes on to the
        // view unhandled.
        if (row < 0 || mouse->button() != Qt::LeftButton || m_props.connecting)
            return false;
        m_pressedRow = row;
        m_delegate->setPressedRow(row);
        m_list->viewport()->update();
        mouse->accept();
        // Consumed so the view does not act on it.
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool onButton = rowOnButton(mouse->position().toPoint()) >= 0 && !m_props.connecting;
        m_list->viewport()->setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release without a press of ours belongs to the view.
        if (m_pressedRow < 0)
            return false;
        // The pressed state is cleared and repainted before onJoin runs, so any handler sees no
        // pressed row.
        const int pressed = std::exchange(m_pressedRow, -1);
        m_delegate->setPressedRow(-1);
        m_list->viewport()->update();
        // Joins only when the release lands on the same row's button, the section is not
        // connecting, and a handler is set. Any other release cancels the press but is still
        // consumed.
        if (rowOnButton(mouse->position().toPoint()) == pressed && !m_props.connecting && m_props.onJoin) {
            const PublicRoomRow room = m_model->line(pressed).room;
            m_props.onJoin(room.roomCode, room.canJoin);
        }
        mouse->accept();
        return true;
    }
    default:
        return false;
    }
}

void PublicRoomsSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PanelStyle style;
    style.fill = QColor::fromRgba(kRoomsPanelFill);
    style.border = QColor::fromRgba(Palette::tan);
    style.borderWidth = 1;
    // The corner radius scales with the section's scale.
    style.radius = kPanelRadius * m_props.scale;
    paintPanel(painter, QRectF(rect()), style);
}
