/*
 * Shows a remote picture from its downloaded file when it can, and from a network image otherwise,
 * with a spinning loading box and a broken-picture icon for the states in between.
 * paintCachedRemoteImage is the stateless path for views that paint themselves: each paint asks
 * RemoteImageCache again and hooks a one-shot repaint on whatever is still pending.
 * CachedRemoteImage keeps the download it follows and the last finished one, and decides through
 * shown() which of file, network, loading or broken to show. It runs the spinner animation only
 * while shown() is Loading, and its size follows the file picture's source size.
 */
#include "widgets/kit/cached_remote_image.h"

#include "services/assets/remote_image_cache.h"
#include "widgets/kit/palette.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

bool fileStillThere(const RemoteImageDownload* download)
{
    // A finished download can still lack a file, or its file may have been deleted since; either
    // way the file is not used.
    return download && download->isFinished() && download->file() && QFileInfo::exists(*download->file());
}

// The file's picture is shown, or is on its way: the loading box stands in meanwhile.
bool fileShowsPicture(const RemoteImageDownload* download)
{
    return fileStillThere(download) && download->pictureState() != RemoteImageDownload::PictureState::Failed;
}

// Repaints a painted view once when a pending object emits `Signal` (one hook per view,
// object and signal; a hook whose view has gone is replaced, since a new view may reuse the
// address).
template <auto Signal, typename Pending> void repaintWhen(Pending* pending, QWidget* target)
{
    if (!target)
        return;
    // Keyed by the raw addresses of the pending object and the view; the stored QPointer shows
    // whether that view is still alive.
    static QHash<QPair<const void*, const void*>, QPointer<QWidget>> hooked;
    const QPair<const void*, const void*> key(pending, target);
    // Skips only while an earlier hook for the same pair is live; a null guard means the view died
    // and the address may now belong to a new view.
    if (const auto it = hooked.constFind(key); it != hooked.constEnd() && *it)
        return;
    hooked.insert(key, target);
    QPointer<QWidget> guard(target);
    // The hook removes its own entry on the first emission, so a later pending state can hook
    // again.
    QObject::connect(pending, Signal, target, [guard, key] {
        hooked.remove(key);
        if (guard)
            guard->update();
    });
    // A pending object that goes first takes its entry along, so that a later object at the
    // same memory is hooked afresh rather than taken for this one.
    QObject::connect(pending, &QObject::destroyed, target, [key] { hooked.remove(key); });
}

void paintNetworkFallback(QPainter& painter, const QRectF& box, const QString& address, ImageFit fit,
                          QWidget* repaintTarget)
{
    // A pending network image only hooks a repaint and draws nothing on this paint.
    NetworkImage* image = RemoteImageCache::networkImage(address, PictureKind::CardArt);
    switch (image->state()) {
    case NetworkImage::State::Pending:
        repaintWhen<&NetworkImage::finished>(image, repaintTarget);
        return;
    case NetworkImage::State::Loaded:
        paintImageFitted(painter, box, image->image(), fit, FilterQuality::Medium,
                         QStringLiteral("net:") + address);
        return;
    case NetworkImage::State::Failed:
        paintRemoteImageBroken(painter, box);
        return;
    }
}

// Paints the file's picture; false when it has none to show (not yet decoded, or undecodable).
bool paintFilePicture(QPainter& painter, const QRectF& box, RemoteImageDownload* download, ImageFit fit)
{
    const QImage picture = download->picture();
    if (picture.isNull())
        return false;
    paintImageFitted(painter, box, picture, fit, FilterQuality::Medium, *download->file());
    return true;
}

} // namespace

void paintRemoteImageLoading(QPainter& painter, const QRectF& box, qreal spinnerAngle)
{
    painter.save();
    painter.fillRect(box, QColor::fromRgba(kRemoteImagePlaceholderColor));
    // The spinner is at most 18 pixels and at most half the box's smaller side; below 4 only the
    // fill shows, as in a 6-high box, which gives d = 3 and no ring.
    const qreal d = std::min<qreal>(18, std::min(box.width(), box.height()) * 0.5);
    if (d >= 4) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor::fromRgba(Palette::brown));
        pen.setWidthF(2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QRectF ring(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
        // Qt arc angles are in sixteenths of a degree, counted anticlockwise; negating
        // spinnerAngle turns the 270-degree arc clockwise as the angle grows.
        painter.drawArc(ring, int(-spinnerAngle * 16), 270 * 16);
    }
    painter.restore();
}

void paintRemoteImageBroken(QPainter& painter, const QRectF& box)
{
    painter.save();
    painter.fillRect(box, QColor::fromRgba(kRemoteImagePlaceholderColor));
    // The icon is at most 24 pixels and 60 % of the smaller side; a box under 10 pixels (s < 6)
    // shows the plain fill.
    const qreal s = std::min<qreal>(24, std::min(box.width(), box.height()) * 0.6);
    if (s >= 6) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF icon(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
        const QColor ink(0x6E, 0x64, 0x5A);
        QPen pen(ink, std::max<qreal>(1.2, s / 14));
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF frame = icon.adjusted(s * 0.1, s * 0.18, -s * 0.1, -s * 0.18);
        painter.drawRoundedRect(frame, s * 0.06, s * 0.06);
        QPainterPath hills;
        hills.moveTo(frame.left() + frame.width() * 0.1, frame.bottom() - frame.height() * 0.15);
        hills.lineTo(frame.left() + frame.width() * 0.38, frame.top() + frame.height() * 0.45);
        hills.lineTo(frame.left() + frame.width() * 0.58, frame.top() + frame.height() * 0.7);
        hills.lineTo(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.55);
        hills.lineTo(frame.right() - frame.width() * 0.1, frame.bottom() - frame.height() * 0.15);
        painter.drawPath(hills);
        painter.drawLine(icon.topLeft() + QPointF(s * 0.12, s * 0.12),
                         icon.bottomRight() - QPointF(s * 0.12, s * 0.12));
    }
    painter.restore();
}

void paintCachedRemoteImage(QPainter& painter, const QRectF& box, const QString& address, ImageFit fit,
                            QWidget* repaintTarget)
{
    RemoteImageDownload* download = RemoteImageCache::get(address);
    // While the download runs, the box shows the spinner at its default angle and repaints once
    // the download finishes.
    if (!download->isFinished()) {
        paintRemoteImageLoading(painter, box);
        repaintWhen<&RemoteImageDownload::finished>(download, repaintTarget);
        return;
    }
    if (fileStillThere(download)) {
        if (paintFilePicture(painter, box, download, fit))
            return;
        // A file picture still decoding waits for pictureReady; a failed decode falls through to
        // the network image.
        if (download->pictureState() == RemoteImageDownload::PictureState::Decoding) {
            paintRemoteImageLoading(painter, box);
            repaintWhen<&RemoteImageDownload::pictureReady>(download, repaintTarget);
            return;
        }
    }
    paintNetworkFallback(painter, box, address, fit, repaintTarget);
}

CachedRemoteImage::CachedRemoteImage(QString imageAsset, ImageFit fit, std::optional<qreal> height,
                                     QWidget* parent)
    : QWidget(parent), m_imageAsset(std::move(imageAsset)), m_fit(fit), m_height(height)
{
    // The view takes no mouse input, so clicks go to the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    follow(RemoteImageCache::get(m_imageAsset));
}

void CachedRemoteImage::setProps(const QString& imageAsset, ImageFit fit, std::optional<qreal> height)
{
    // Compared before assigning, since only a change of height alters sizeHint() through the
    // props.
    const bool sizeChanged = height != m_height;
    m_fit = fit;
    m_height = height;
    if (imageAsset != m_imageAsset) {
        m_imageAsset = imageAsset;
        follow(RemoteImageCache::get(m_imageAsset));
    }
    if (sizeChanged)
        updateGeometry();
    update();
}

void CachedRemoteImage::follow(RemoteImageDownload* download)
{
    // The previous download's finished hook is dropped; onDownloadFinished also checks the
    // download against m_fileFuture, so a late signal from an older one changes nothing.
    if (m_fileFuture)
        disconnect(m_fileFuture, &RemoteImageDownload::finished, this, nullptr);
    m_fileFuture = download;
    // The picture of a file is decoded after the file is there; the view that shows it
    // repaints when it is.
    connect(download, &RemoteImageDownload::pictureReady, this, &CachedRemoteImage::onPictureReady,
            Qt::UniqueConnection);
    if (download->isFinished()) {
        // m_lastResult only ever moves to a finished download; while a new one runs, the previous
        // file picture stays up if it still shows.
        m_lastResult = download;
        // Called only for its effect; the returned picture is not kept.
        download->picture();
    } else {
        connect(download, &RemoteImageDownload::finished, this,
                [this, download] { onDownloadFinished(download); });
    }
    syncSpinner();
}

void CachedRemoteImage::onDownloadFinished(RemoteImageDownload* download)
{
    if (download != m_fileFuture)
        return;
    m_lastResult = download;
    download->picture();
    syncSpinner();
    updateGeometry();
    update();
}

void CachedRemoteImage::onPictureReady()
{
    syncSpinner();
    updateGeometry();
    update();
}

void CachedRemoteImage::syncSpinner()
{
    // The animation starts once per loading stretch and stops when the view leaves Loading; an
    // m_spinner of 0 means none is running.
    const bool loading = shown() == Shown::Loading;
    AnimationDriver& driver = AnimationDriver::instance();
    if (loading && m_spinner == 0) {
        // One turn a second.
        Animation turn;
        turn.duration = AnimationDuration::plain(1000);
        turn.repeat = AnimationRepeat::Loop;
        turn.onFrame = [this](double t) {
            m_spinnerAngle = 360.0 * t;
            update();
        };
        m_spinner = driver.start(this, std::move(turn));
    } else if (!loading && m_spinner != 0) {
        driver.stop(m_spinner);
        m_spinner = 0;
        m_spinnerAngle = 0;
    }
}

bool CachedRemoteImage::waiting() const
{
    // Only the followed download counts here, not m_lastResult.
    return m_fileFuture && !m_fileFuture->isFinished();
}

CachedRemoteImage::Shown CachedRemoteImage::shown() const
{
    // Only a file stands in for a pending result: after a failed address, the next address
    // shows the loading box, never the previous address's network picture.
    if (fileShowsPicture(m_lastResult)) {
        // A file whose picture has not decoded yet shows the loading box rather than the network
        // image.
        return m_lastResult->pictureState() == RemoteImageDownload::PictureState::Ready ? Shown::File
                                                                                        : Shown::Loading;
    }
    // With no finished download yet, or a new one running and no file picture to keep, the loading
    // box shows.
    if (waiting() || !m_lastResult)
        return Shown::Loading;
    NetworkImage* fallback = RemoteImageCache::networkImage(m_imageAsset, PictureKind::CardArt);
    // The network fallback decides the rest: Broken only once it has failed, while a pending image
    // counts as Network, whose painting draws nothing until it loads.
    return fallback->state() == NetworkImage::State::Failed ? Shown::Broken : Shown::Network;
}

QSize CachedRemoteImage::sizeHint() const
{
    // With a height only, the width follows the picture once it is there.
    QSizeF natural;
    // The source size is divided by kAssetPixelRatio to give the logical size.
    if (fileShowsPicture(m_lastResult) && m_lastResult->pictureSourceSize().isValid())
        natural = QSizeF(m_lastResult->pictureSourceSize()) / kAssetPixelRatio;
    if (m_height) {
        // The aspect ratio is kept: a natural 200 × 100 with height 50 gives width 100, and with
        // no picture yet the width is 0.
        const qreal w = natural.height() > 0 ? natural.width() * *m_height / natural.height() : 0;
        return QSizeF(w, *m_height).toSize();
    }
    return natural.toSize();
}

void CachedRemoteImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box = rect();
    if (fileShowsPicture(m_lastResult)) {
        // A file picture not yet decoded shows the loading box with the running spinner's angle.
        if (!paintFilePicture(painter, box, m_lastResult, m_fit))
            paintRemoteImageLoading(painter, box, m_spinnerAngle);
        return;
    }
    if (waiting() || !m_lastResult) {
        paintRemoteImageLoading(painter, box, m_spinnerAngle);
        return;
    }
    // Passing this view hooks a repaint for when a pending network image finishes.
    paintNetworkFallback(painter, box, m_imageAsset, m_fit, this);
}
