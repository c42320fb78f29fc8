#pragma once

#include "widgets/kit/animation_driver.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/secure_asset_image.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class RemoteImageDownload;
class NetworkImage;

inline constexpr QRgb kRemoteImagePlaceholderColor = Palette::imagePlaceholder;

// Draws the light loading box with a small spinner (angle in degrees).
void paintRemoteImageLoading(QPainter& painter, const QRectF& box, qreal spinnerAngle = 0);
// Draws the light box with a crossed-out picture: a remote image that could not be loaded.
void paintRemoteImageBroken(QPainter& painter, const QRectF& box);

// Painting form for views that draw cards themselves: the cached file when it is there, the
// loading box while the download runs, else the network image, else the broken-picture box.
// repaintTarget (optional) is repainted when a pending result arrives.
void paintCachedRemoteImage(QPainter& painter, const QRectF& box, const QString& address, ImageFit fit,
                            QWidget* repaintTarget = nullptr);

// The view of a remote card image through the on-disk cache. Rebuilt with another address it
// keeps showing the last result until the new one arrives.
class CachedRemoteImage : public QWidget {
    Q_OBJECT
public:
    explicit CachedRemoteImage(QString imageAsset, ImageFit fit = ImageFit::Fill,
                               std::optional<qreal> height = std::nullopt, QWidget* parent = nullptr);

    void setProps(const QString& imageAsset, ImageFit fit, std::optional<qreal> height);
    const QString& imageAsset() const { return m_imageAsset; }

    enum class Shown { File, Loading, Network, Broken };
    // What the next paint shows (for tests).
    Shown shown() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(RemoteImageDownload* download);
    void onDownloadFinished(RemoteImageDownload* download);
    void onPictureReady();
    void syncSpinner();
    // True while the result for the current address is still pending.
    bool waiting() const;

    QString m_imageAsset;
    ImageFit m_fit;
    std::optional<qreal> m_height;
    QPointer<RemoteImageDownload> m_fileFuture; // the result waited for
    QPointer<RemoteImageDownload> m_lastResult; // the last result received
    AnimationDriver::Id m_spinner = 0;
    qreal m_spinnerAngle = 0;
};
