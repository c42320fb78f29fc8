#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// How an image fills its box (the box's centre is the alignment).
enum class ImageFit { Fill, Contain, Cover, FitWidth, FitHeight, None, ScaleDown };

// Sampling used when an image is drawn at another size.
enum class FilterQuality { None, Low, Medium, High };

// Paints the view shown in place of an image that could not be read or decoded.
using ImageErrorPainter = std::function<void(QPainter&, const QRectF&)>;

// The card art is drawn for a device pixel ratio of 2: an image's natural logical size is
// its pixel size divided by this.
inline constexpr qreal kAssetPixelRatio = 2.0;

// Where an image of imageSize lands inside box for a fit (may overflow the box for cover).
QRectF fittedImageRect(const QSizeF& imageSize, const QRectF& box, ImageFit fit);

// Draws image into box with the fit, clipped to the box. Downscaled copies are made with area
// sampling and kept per size and device pixel ratio, so small cards stay sharp and cheap.
void paintImageFitted(QPainter& painter, const QRectF& box, const QImage& image, ImageFit fit,
                      FilterQuality quality = FilterQuality::Medium, const QString& cacheKey = {});

// A plain box of one colour, for use as an error view.
ImageErrorPainter solidErrorPainter(QColor color);

// Draws the local asset at path (read through the protected-asset bundle) into box. When it
// cannot be read or decoded, paints onError (nothing when none) and returns false.
bool paintSecureAssetImage(QPainter& painter, const QRectF& box, const QString& path,
                           ImageFit fit = ImageFit::ScaleDown, FilterQuality quality = FilterQuality::Medium,
                           const ImageErrorPainter& onError = {});

struct SecureAssetImageProps {
    QString path;
    std::optional<qreal> width;  // logical pixels; none: the image's natural width
    std::optional<qreal> height; // logical pixels; none: the image's natural height
    ImageFit fit = ImageFit::ScaleDown;
    FilterQuality filterQuality = FilterQuality::Medium;
    ImageErrorPainter errorBuilder; // none: an empty box
};

// The image view of a local asset: the only way the program shows one.
class SecureAssetImage : public QWidget {
    Q_OBJECT
public:
    explicit SecureAssetImage(SecureAssetImageProps props = {}, QWidget* parent = nullptr);

    void setProps(SecureAssetImageProps props);
    const SecureAssetImageProps& props() const { return m_props; }
    // False when the asset could not be read or decoded (the error view is shown).
    bool hasImage() const { return !m_image.isNull(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reload();

    SecureAssetImageProps m_props;
    QImage m_image;
};

// Builds the view of a local asset, as the screens use it.
SecureAssetImage* secureAssetImage(const QString& path, std::optional<qreal> width = std::nullopt,
                                   std::optional<qreal> height = std::nullopt,
                                   ImageFit fit = ImageFit::ScaleDown,
                                   FilterQuality filterQuality = FilterQuality::Medium,
                                   ImageErrorPainter errorBuilder = {}, QWidget* parent = nullptr);
