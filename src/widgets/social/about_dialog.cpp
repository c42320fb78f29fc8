/*
 * Builds the about dialog as one vertical column, top to bottom in the order the constructor adds
 * them: icon, name, subtitle, fading rule, version row, monospace diagnostics and a full-width
 * Close button, all over a cream panel the dialog paints itself. showAboutDialog creates the
 * dialog and awaits its modal route. The Close button dismisses that route from inside the dialog,
 * which lets the awaiting coroutine go on. versionLine and diagnosticsText read back the text of
 * the labels kept for them.
 */
#include "widgets/social/about_dialog.h"

#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/secure_asset_image.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_icons.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kText = QColor::fromRgba(Palette::ink);
// The divider is darkest in its middle and fades to clear tan at both ends.

// The icon, 100 × 100 with rounded corners, covering its square.
class AppIconView : public QWidget {
public:
    AppIconView() { setFixedSize(100, 100); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // Clipping to the rounded square before painting gives both the cover-fitted image and the
        // tan error fill the same 22 px corners.
        clip.addRoundedRect(QRectF(rect()), 22, 22);
        painter.setClipPath(clip);
        paintSecureAssetImage(painter, QRectF(rect()), QStringLiteral("assets/icon/app_icon.png"),
                              ImageFit::Cover, FilterQuality::High,
                              solidErrorPainter(QColor::fromRgba(Palette::tan)));
    }
};

// A thin rule that fades out at both ends.
class FadingRule : public QWidget {
public:
    FadingRule() { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A horizontal gradient across the full width: fully transparent tan at x = 0 and x =
        // width, the divider colour at the centre.
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, QColor::fromRgba(Palette::withAlpha(Palette::tan, 0)));
        gradient.setColorAt(0.5, QColor::fromRgba(Palette::aboutDividerMiddle));
        gradient.setColorAt(1, QColor::fromRgba(Palette::withAlpha(Palette::tan, 0)));
        // A 1 px line at y = 4 in a 9 px tall widget leaves 4 px clear above it and 4 px below it.
        painter.fillRect(QRectF(0, 4, width(), 1), gradient);
    }
};

// An 18 × 18 widget that paints one material icon at size 16 in the muted text colour; the version
// row puts one in front of the version.
class Glyph : public QWidget {
public:
    explicit Glyph(char16_t icon) : m_icon(icon) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintMaterialIcon(painter, QRectF(rect()), m_icon, QColor::fromRgba(Palette::mutedText), 16);
    }

private:
    char16_t m_icon;
};

ElidedLabel* centred(const QString& text, const QFont& font, const QColor& color)
{
    auto* label = new ElidedLabel(text);
    label->setTextFont(font);
    label->setColor(color);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setMaxLines(0);
    return label;
}

} // namespace

// pickText chooses one of the four prefixes for l10n. The version is appended unchanged, so an
// empty version leaves only the prefix with its trailing space.
QString aboutVersionLine(const AppLocalizations& l10n, const QString& version)
{
    return pickText(l10n, QStringLiteral("버전 "), QStringLiteral("Version "), QStringLiteral("バージョン "),
                    QStringLiteral("版本 ")) +
           version;
}

AboutDialog::AboutDialog(const QString& version, const QString& diagnostics, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    // Read once and used for both the version line and the Close label.
    const AppLocalizations& l10n = AppLocalizations::of();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 26, 28, 20);
    layout->setSpacing(10);
    layout->addWidget(new AppIconView, 0, Qt::AlignHCenter);

    QFont title = appFont(30, 800);
    // Spreads the letters of the title by 3 px of absolute spacing.
    title.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    layout->addWidget(centred(QStringLiteral("Orvanta"), title, kText));
    // The same name a second time, smaller and in the muted colour.
    layout->addWidget(
        centred(QStringLiteral("Orvanta"), appFont(15, 400), QColor::fromRgba(Palette::mutedText)));
    layout->addWidget(new FadingRule);

    auto* versionRow = new QHBoxLayout;
    // Equal stretches on both sides centre the glyph and the version label as one pair.
    versionRow->addStretch(1);
    versionRow->addWidget(new Glyph(SocialIcon::localOffer));
    m_version = new ElidedLabel(aboutVersionLine(l10n, version));
    m_version->setTextFont(appFont(14, 600));
    m_version->setColor(kText);
    versionRow->addWidget(m_version);
    versionRow->addStretch(1);
    layout->addLayout(versionRow);

    // The Monospace style hint keeps the diagnostics in a fixed-width font when the named family
    // is not installed.
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    setLogicalPixelSize(mono, 11);
    m_diagnostics = centred(diagnostics, mono, QColor::fromRgba(Palette::subtitle));
    layout->addWidget(m_diagnostics);

    m_close = makeSocialFilledButton(pickText(l10n, QStringLiteral("닫기"), QStringLiteral("Close"),
                                              QStringLiteral("閉じる"), QStringLiteral("关闭")));
    // Expanding horizontally makes the button span the full width between the 28 px side margins.
    m_close->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addSpacing(6);
    layout->addWidget(m_close);
    // Closes by dismissing the modal route that shows this dialog, not by hiding the widget, so
    // the awaiting showModalRoute completes.
    connect(m_close, &QPushButton::clicked, this, [this] { dismissModalRoute(this); });
}

QString AboutDialog::versionLine() const
{
    return m_version->text();
}

QString AboutDialog::diagnosticsText() const
{
    return m_diagnostics->text();
}

QSize AboutDialog::sizeHint() const
{
    // The width is fixed at 380; the height comes from the layout of the contents.
    return QSize(380, QWidget::sizeHint().height());
}

void AboutDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCreamPanel(painter, QRectF(rect()), 24);
}

// The strings are taken by value, so the coroutine frame holds its own copies across the
// suspension.
QCoro::Task<> showAboutDialog(QWidget* context, QString version, QString diagnostics)
{
    auto* dialog = new AboutDialog(version, diagnostics);
    ModalRouteOptions options;
    options.barrierColor = QColor::fromRgba(Palette::shade(140)); // 55 %
    // The route's bool result is not used; the call only waits for the dialog to close.
    co_await showModalRoute<bool>(context, static_cast<QWidget*>(dialog), options);
}
