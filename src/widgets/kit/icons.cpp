/*
 * Resolves named icons to code points in an icon font and draws them with the painter or into
 * pixmaps. The font is registered with the application's font database at most once, and the
 * family it reports is kept in a function-local static that materialIconFamily and every font
 * built here read. Names are looked up first in a table parsed once from the installed package's
 * stylesheet and then in a built-in table that mirrors the header's constants. Drawing goes
 * through materialIconFont, so each icon is shaped with the same family, size and no font merging.
 */
#include "widgets/kit/icons.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/shaped_line.h"

#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>

#include <cmath>

namespace {

const char* const kIconFontPath =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char* const kCodepointTablePath =
    "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";

// The registered family name, empty until loadMaterialIconFont succeeds; a static local so it
// exists before any caller needs it.
QString& loadedFamily()
{
    static QString family;
    return family;
}

// Fallback names for when the package table is missing or lacks a name; built once on first call.
const QHash<QString, char16_t>& builtInCodepoints()
{
    static const QHash<QString, char16_t> table{
        {QStringLiteral("info_outline"), MaterialIcon::infoOutline},
        {QStringLiteral("visibility"), MaterialIcon::visibility},
        {QStringLiteral("remove_red_eye"), MaterialIcon::removeRedEye},
        {QStringLiteral("logout"), MaterialIcon::logout},
        {QStringLiteral("exit_to_app"), MaterialIcon::exitToApp},
        {QStringLiteral("sports_kabaddi"), MaterialIcon::sportsKabaddi},
        {QStringLiteral("drag_indicator"), MaterialIcon::dragIndicator},
        {QStringLiteral("drag_handle"), MaterialIcon::dragHandle},
        {QStringLiteral("open_with"), MaterialIcon::openWith},
        {QStringLiteral("chat_bubble"), MaterialIcon::chatBubble},
        {QStringLiteral("chat_bubble_outline"), MaterialIcon::chatBubbleOutline},
        {QStringLiteral("check_circle"), MaterialIcon::checkCircle},
        {QStringLiteral("check_circle_outline"), MaterialIcon::checkCircleOutline},
        {QStringLiteral("mic_off"), MaterialIcon::micOff},
        {QStringLiteral("mail_outline"), MaterialIcon::mailOutline},
        {QStringLiteral("mail"), MaterialIcon::mail},
        {QStringLiteral("close"), MaterialIcon::close},
        {QStringLiteral("person"), MaterialIcon::person},
        {QStringLiteral("refresh"), MaterialIcon::refresh},
        {QStringLiteral("error_outline"), MaterialIcon::errorOutline},
        {QStringLiteral("wifi_off"), MaterialIcon::wifiOff},
        {QStringLiteral("link"), MaterialIcon::link},
    };
    return table;
}

// The package's table lists every glyph as `"name": e8f4,`.
const QHash<QString, char16_t>& packageCodepoints()
{
    // Parsed once on first use; an unreadable or absent file leaves the table empty, and every
    // lookup then falls through to the built-in names.
    static const QHash<QString, char16_t> table = [] {
        QHash<QString, char16_t> result;
        QFile file(QString::fromLatin1(kCodepointTablePath));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            return result;
        }
        // Captures the lower-case name and exactly four hex digits, so wider code points and lines
        // of any other shape are skipped.
        static const QRegularExpression line(
            QStringLiteral("^\\s*\"([a-z0-9_]+)\":\\s*([0-9a-fA-F]{4}),?\\s*$"));
        while (!file.atEnd()) {
            const QString text = QString::fromUtf8(file.readLine());
            const QRegularExpressionMatch match = line.match(text);
            if (match.hasMatch()) {
                bool ok = false;
                // Four hex digits always fit in char16_t, so the cast below never truncates.
                const uint value = match.captured(2).toUInt(&ok, 16);
                if (ok) {
                    result.insert(match.captured(1), static_cast<char16_t>(value));
                }
            }
        }
        return result;
    }();
    return table;
}

} // namespace

bool loadMaterialIconFont()
{
    // Registration is attempted only on the first call; later calls report the result of that
    // attempt without touching the file again, and the warning below is written at most once.
    static bool tried = false;
    if (!tried) {
        tried = true;
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kIconFontPath));
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                loadedFamily() = families.first();
            }
        }
        if (loadedFamily().isEmpty()) {
            qWarning() << "Icons: the Material Icons font could not be loaded from" << kIconFontPath;
        }
    }
    return !loadedFamily().isEmpty();
}

QString materialIconFamily()
{
    loadMaterialIconFont();
    // Without the registered font the family is still asked for by name, so a system-wide
    // installation of the same font can still match.
    return loadedFamily().isEmpty() ? QStringLiteral("Material Icons") : loadedFamily();
}

char16_t materialIconCodepoint(const QString& name)
{
    // The installed table wins over the built-in one, so a name present in both takes the
    // package's value; an unknown name yields 0.
    const auto& package = packageCodepoints();
    if (auto it = package.constFind(name); it != package.constEnd()) {
        return it.value();
    }
    return builtInCodepoints().value(name, 0);
}

QFont materialIconFont(double pixelSize)
{
    QFont font(materialIconFamily());
    // Without merging, a code point the font lacks is not drawn from some other font, which would
    // show an unrelated glyph.
    font.setStyleStrategy(QFont::NoFontMerging);
    setLogicalPixelSize(font, pixelSize);
    return font;
}

bool hasMaterialIcon(char16_t codepoint)
{
    // Builds a raw font at a fixed 24 px on each call; the size does not matter for whether a
    // glyph exists.
    const QRawFont raw = QRawFont::fromFont(materialIconFont(24));
    return raw.isValid() && raw.supportsCharacter(QChar(codepoint));
}

void paintMaterialIcon(QPainter& painter, const QRectF& rect, char16_t codepoint, const QColor& color,
                       double pixelSize)
{
    // Font and pen are restored afterwards so the caller's painter state is untouched.
    painter.save();
    painter.setFont(materialIconFont(pixelSize));
    painter.setPen(color);
    // Icons are drawn at every repaint of most views: their glyph is shaped once.
    drawShapedText(painter, rect, Qt::AlignCenter, QString(QChar(codepoint)));
    painter.restore();
}

QPixmap materialIconPixmap(char16_t codepoint, const QColor& color, double pixelSize, double devicePixelRatio)
{
    // Backing size in device pixels, rounded up and at least 1: a 24 px icon at ratio 1.5 gives a
    // 36 px square, while drawing below stays in logical units (24 x 24).
    const int side = qMax(1, static_cast<int>(std::ceil(pixelSize * devicePixelRatio)));
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // Starts transparent so only the glyph carries colour.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintMaterialIcon(painter, QRectF(0, 0, pixelSize, pixelSize), codepoint, color, pixelSize);
    return pixmap;
}
