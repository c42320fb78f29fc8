/*
 * Turns a character's optional image asset into a picture, either painted straight into a box or
 * held by a child widget. kindOf sorts the asset into empty, remote or local; paintCharacterImage
 * paints each kind in place, while CharacterImage keeps one child view (a CachedRemoteImage or a
 * SecureAssetImage) and reuses it when setProps is called again with the same kind. Local paths
 * pass AssetService's safety check first, and a refused path shows the solid error colour. The
 * child is kept covering the whole widget by setProps and resizeEvent.
 */
#include "widgets/kit/character_image.h"

#include "services/assets/asset_service.h"

#include <QDebug>
#include <QPainter>
#include <QResizeEvent>

namespace {

CharacterImage::Kind kindOf(const std::optional<QString>& asset)
{
    // A missing value and an empty string are treated alike, so callers need not tell them apart.
    if (!asset || asset->isEmpty())
        return CharacterImage::Kind::Empty;
    // Any non-empty asset that AssetService does not report as remote is taken as a local file
    // path; that path is checked later, not here.
    return AssetService::isRemoteAsset(asset) ? CharacterImage::Kind::Remote : CharacterImage::Kind::Local;
}

// A server-named path outside the asset folder is never opened: it shows the error view.
QString localPathOrNothing(const QString& asset)
{
    if (AssetService::isSafeLocalAsset(asset))
        return asset;
    qWarning().noquote() << "AssetService: refused character image path" << asset;
    return {};
}

} // namespace

void paintCharacterImage(QPainter& painter, const QRectF& box, const std::optional<QString>& imageAsset,
                         ImageFit fit, QWidget* repaintTarget)
{
    switch (kindOf(imageAsset)) {
    case CharacterImage::Kind::Empty:
        return;
    case CharacterImage::Kind::Remote:
        paintCachedRemoteImage(painter, box, *imageAsset, fit, repaintTarget);
        return;
    case CharacterImage::Kind::Local: {
        const ImageErrorPainter slate = solidErrorPainter(QColor::fromRgba(kCharacterImageErrorColor));
        // The same check as in setProps, so painted cards and widgets refuse the same paths; a
        // refused path gets the slate without any file being opened.
        if (!AssetService::isSafeLocalAsset(*imageAsset)) {
            slate(painter, box);
            return;
        }
        paintSecureAssetImage(painter, box, *imageAsset, fit, FilterQuality::Medium, slate);
        return;
    }
    }
}

CharacterImage::CharacterImage(std::optional<QString> imageAsset, ImageFit fit, std::optional<qreal> height,
                               QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProps(std::move(imageAsset), fit, height);
}

void CharacterImage::setProps(std::optional<QString> imageAsset, ImageFit fit, std::optional<qreal> height)
{
    const Kind kind = kindOf(imageAsset);
    // Computed before m_imageAsset is overwritten, and only true with an existing child, since a
    // fresh widget has no earlier path to reuse.
    const bool sameAsset = imageAsset == m_imageAsset && m_content;
    m_imageAsset = std::move(imageAsset);
    m_fit = fit;
    m_height = height;

    // When the kind changes (say remote to local) the old child is of the wrong type and is
    // deleted; with the same kind it is kept and updated in place below.
    if (kind != m_kind || !m_content) {
        delete m_content;
        m_content = nullptr;
    }
    m_kind = kind;
    switch (kind) {
    case Kind::Empty:
        break;
    case Kind::Remote:
        if (auto* remote = qobject_cast<CachedRemoteImage*>(m_content))
            remote->setProps(*m_imageAsset, fit, height);
        else
            m_content = new CachedRemoteImage(*m_imageAsset, fit, height, this);
        break;
    case Kind::Local: {
        SecureAssetImageProps props;
        // For an unchanged asset the path already checked is reused, so a refused path is not
        // checked and warned about again on every rebuild.
        props.path = sameAsset ? static_cast<SecureAssetImage*>(m_content)->props().path
                               : localPathOrNothing(*m_imageAsset);
        props.height = height;
        props.fit = fit;
        props.errorBuilder = solidErrorPainter(QColor::fromRgba(kCharacterImageErrorColor));
        if (auto* local = qobject_cast<SecureAssetImage*>(m_content))
            local->setProps(std::move(props));
        else
            m_content = new SecureAssetImage(std::move(props), this);
        break;
    }
    }
    // An empty asset is a box of zero size; rebuilt with a picture, the box may grow again.
    if (kind == Kind::Empty) {
        setFixedSize(0, 0);
        m_zeroSized = true;
    } else if (m_zeroSized) {
        // Lifts the fixed 0x0 size left by an earlier empty asset; without it the widget would
        // stay invisible after a picture is set.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_zeroSized = false;
    }
    if (m_content) {
        // The child covers the whole widget; resizeEvent keeps it so later.
        m_content->setGeometry(rect());
        m_content->show();
    }
    updateGeometry();
}

QSize CharacterImage::sizeHint() const
{
    if (m_kind == Kind::Empty)
        return QSize(0, 0);
    // The parent has no size of its own: it reports its child's hint.
    return m_content ? m_content->sizeHint() : QSize(0, 0);
}

void CharacterImage::resizeEvent(QResizeEvent* event)
{
    if (m_content)
        m_content->setGeometry(QRect(QPoint(0, 0), event->size()));
}

CharacterImage* characterImage(const std::optional<QString>& imageAsset, ImageFit fit,
                               std::optional<qreal> height, QWidget* parent)
{
    return new CharacterImage(imageAsset, fit, height, parent);
}
