/*
 * Draws the startup splash: the app icon, a glowing title and a translated subtitle, centred,
 * scaled and faded according to the elapsed fraction m_t. The first showEvent starts one
 * AnimationDriver run of kDurationMs, whose frames store t and repaint. When the run ends, or
 * jumpTo reaches 1, finish() calls the onFinished callback once. Each paint maps m_t through
 * splashOpacity and splashScale, and a language change triggers a repaint so the subtitle follows
 * it.
 */
#include "widgets/startup/lottie_splash_screen.h"

#include "l10n/app_localizations.h"
#include "services/assets/secure_asset_bundle.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/palette.h"
#include "widgets/startup/splash_curves.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The title is drawn from this fixed string in every language; only the subtitle changes with the
// language.
const QString kLatinTitle = QStringLiteral("Orvanta");

QFont spacedFont(double size, int weight, double spacing)
{
    QFont font = appFont(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}
} // namespace

LottieSplashScreen::LottieSplashScreen(std::function<void()> onFinished, QWidget* parent)
    : QWidget(parent), m_onFinished(std::move(onFinished))
{
    setAutoFillBackground(false);
    // paintEvent fills the whole rect before drawing, so Qt can skip clearing the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_icon = secureImageBundle().loadImage(QStringLiteral("assets/icon/app_icon.png"));
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, qOverload<>(&QWidget::update));
}

LottieSplashScreen::~LottieSplashScreen() = default;

double LottieSplashScreen::opacity() const
{
    return splashOpacity(m_t);
}

double LottieSplashScreen::scale() const
{
    return splashScale(m_t);
}

QString LottieSplashScreen::subtitleText()
{
    return tr4(QStringLiteral("Orvanta"), QStringLiteral("Orvanta"), QStringLiteral("Vendralの門"),
               QStringLiteral("Vendral之门"));
}

void LottieSplashScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The run starts once, the first time the splash is on screen, unless a jump has
    // moved it on already.
    if (m_started || m_finished || m_t != 0)
        return;
    m_started = true;
    Animation run;
    run.duration = AnimationDuration::plain(kDurationMs);
    run.onFrame = [this](double t) {
        m_t = t;
        update();
    };
    run.onEnd = [this] {
        m_run = 0;
        finish();
    };
    m_run = AnimationDriver::instance().start(this, std::move(run));
}

void LottieSplashScreen::jumpTo(double t)
{
    // Stopping the timed run first keeps its later frames from overwriting the value set here. It
    // also keeps showEvent from restarting, because m_t is then non-zero or m_finished is set.
    AnimationDriver::instance().stop(m_run);
    m_run = 0;
    if (t >= 1.0) {
        m_t = 1.0;
        update();
        finish();
        return;
    }
    // Negative fractions are clamped to 0. Values below 1 only move the picture and never finish
    // the run.
    m_t = std::max(0.0, t);
    update();
}

void LottieSplashScreen::finish()
{
    // This guard makes the callback fire at most once, whether the run ends on its own or jumpTo
    // reaches the end first.
    if (m_finished)
        return;
    m_finished = true;
    if (m_onFinished)
        m_onFinished();
}

void LottieSplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), QColor::fromRgba(kBackground));

    const QFont titleFont = spacedFont(kTitleSize, 900, 2);
    const QFont subtitleFont = spacedFont(kSubtitleSize, 500, 8);
    const QString subtitle = subtitleText();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // The height of the whole stack (icon, gap, title line, gap, subtitle line) is used to centre
    // it vertically.
    const double contentHeight =
        kIconSize + kIconGap + titleMetrics.height() + kTitleGap + subtitleMetrics.height();

    // Moving the origin to the widget's centre makes scale() grow the content about the middle.
    // Starting y at -contentHeight/2 then centres the stack vertically.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale(), scale());
    p.setOpacity(opacity());

    double y = -contentHeight / 2;
    const QRectF iconBox(-kIconSize / 2.0, y, kIconSize, kIconSize);
    if (!m_icon.isNull())
        p.drawImage(iconBox, m_icon);
    y += kIconSize + kIconGap;

    const QColor gold = QColor::fromRgba(kTitleColour);
    // The title's glow (its own colour, spread) and drop shadow, under the letters.
    QPainterPath titlePath;
    const double titleWidth = titleMetrics.horizontalAdvance(kLatinTitle);
    titlePath.addText(QPointF(-titleWidth / 2, y + titleMetrics.ascent()), titleFont, kLatinTitle);
    // Three strokes at widths 12, 8 and 4, each at alpha 0.10, overlap near the letters. The glow
    // there builds to about 1 - 0.9³ ≈ 0.27 opacity and fades outward.
    for (int ring = 3; ring >= 1; --ring) {
        QColor glow = gold;
        glow.setAlphaF(0.10);
        p.setPen(QPen(glow, ring * 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(titlePath);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(Palette::shade(140)));
    // The shadow is the same path shifted 3 pixels down and filled before the gold letters, so
    // they cover all but its lower edge.
    p.drawPath(titlePath.translated(0, 3));
    p.setBrush(gold);
    p.drawPath(titlePath);
    y += titleMetrics.height() + kTitleGap;

    QColor soft = gold;
    soft.setAlphaF(0.7);
    p.setPen(soft);
    p.setFont(subtitleFont);
    // The rect spans twice the widget width around the centre, so a subtitle wider than the widget
    // is still centred rather than clipped on one side.
    p.drawText(QRectF(-width(), y, 2.0 * width(), subtitleMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
               subtitle);
}
