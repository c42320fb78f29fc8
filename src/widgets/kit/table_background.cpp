#include "widgets/kit/table_background.h"

#include "services/asset_service.h"
#include "services/secure_asset_bundle.h"
#include "widgets/kit/painters.h"

#include <QCache>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace {

const QColor kVeil = QColor::fromRgba(0x66101814);

int g_computed = 0;

QImage assetTableImage()
{
    return secureImageBundle().loadImage(AssetService::kTableBack);
}

TableBackground::ImageSource& source()
{
    static TableBackground::ImageSource current = assetTableImage;
    return current;
}

// Shown while the table art is missing: felt with a soft light in the middle.
QImage feltImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QRadialGradient light(QPointF(size.width() / 2.0, size.height() / 2.0),
                          std::max(size.width(), size.height()) * 0.7);
    light.setColorAt(0.0, QColor(0x3b, 0x6b, 0x4f));
    light.setColorAt(1.0, QColor(0x16, 0x2c, 0x21));
    painter.fillRect(image.rect(), light);
    return image;
}

} // namespace

TableBackground::TableBackground(QWidget* child, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TableBackground"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setChild(child);
}

void TableBackground::setChild(QWidget* child)
{
    if (m_child == child) {
        return;
    }
    if (m_child != nullptr) {
        m_child->deleteLater();
    }
    m_child = child;
    if (m_child != nullptr) {
        m_child->setParent(this);
        m_child->setGeometry(rect());
        m_child->show();
    }
}

void TableBackground::setImageSource(ImageSource imageSource)
{
    source() = imageSource ? std::move(imageSource) : ImageSource(assetTableImage);
    g_computed = 0;
}

QImage TableBackground::tableImage()
{
    return source()();
}

int TableBackground::backdropsComputed()
{
    return g_computed;
}

QImage TableBackground::backdropFor(const QSize& pixelSize, double devicePixelRatio)
{
    if (pixelSize.isEmpty()) {
        return {};
    }
    // A few sizes are kept: the home screen and the table share one window size, and
    // a resize should not throw away the picture of the size the window returns to.
    static QCache<QString, QImage> cache(4);
    static const void* cachedFor = nullptr;
    const void* current = &source();
    if (cachedFor != current) {
        cache.clear();
        cachedFor = current;
    }
    const QString key = QStringLiteral("%1x%2@%3")
                            .arg(pixelSize.width())
                            .arg(pixelSize.height())
                            .arg(devicePixelRatio, 0, 'f', 2);
    if (const QImage* hit = cache.object(key)) {
        return *hit;
    }
    ++g_computed;
    const QImage art = tableImage();
    QImage result;
    if (art.isNull()) {
        result = feltImage(pixelSize);
    } else {
        result =
            gaussianBlurred(coverScaled(art, pixelSize, kZoom), kBlurSigma * std::max(devicePixelRatio, 0.1));
    }
    {
        QPainter painter(&result);
        painter.fillRect(result.rect(), kVeil);
    }
    cache.insert(key, new QImage(result));
    return result;
}

void TableBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    QImage backdrop = backdropFor(pixels, dpr);
    backdrop.setDevicePixelRatio(dpr);
    painter.drawImage(QPointF(0, 0), backdrop);
}

void TableBackground::resizeEvent(QResizeEvent*)
{
    if (m_child != nullptr) {
        m_child->setGeometry(rect());
    }
}
