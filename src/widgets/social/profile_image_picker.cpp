/*
 * Implements the desktop picture picker and its crop dialog. DesktopPicker first asks for a file
 * through an open-file dialog. Its cropToSquare then decodes that file, shows an ImageCropDialog
 * as a modal route, and renders the returned square into a 512-pixel JPEG temporary file. The
 * dialog owns a CropViewport that holds the zoom and pan, and both the slider and the wheel drive
 * that zoom. After every pan or zoom change, the stored pan is replaced by the one squareCropRect
 * reports using. Done closes the route with the viewport's crop square in image pixels; Cancel
 * dismisses it with none.
 */
#include "widgets/social/profile_image_picker.h"

#include "platform/image_crop.h"
#include "services/assets/picture_decoding.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/social/social_buttons.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <stdexcept>

class CropViewport : public QWidget {
public:
    explicit CropViewport(const QImage& image) : m_image(image)
    {
        setFixedSize(ImageCropDialog::kViewportSide, ImageCropDialog::kViewportSide);
        setCursor(Qt::OpenHandCursor);
    }

    // Recomputed on every call from the image size, the viewport side, the zoom and the pan, so it
    // always matches what paintEvent shows.
    QRectF cropRect() const { return squareCropRect(m_image.size(), width(), m_zoom, m_pan); }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom)
    {
        // The 1 to 4 range matches the slider's 100 to 400. The pan is clamped again because
        // squareCropRect takes the zoom into account when it limits the pan.
        m_zoom = std::clamp(zoom, 1.0, 4.0);
        clampPan();
        update();
    }
    void panBy(QPointF delta)
    {
        m_pan += delta;
        clampPan();
        update();
    }
    std::function<void(double)> onZoom;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(rect(), Qt::black);
        // The crop square is the source rectangle, so exactly the part that will be kept fills the
        // viewport.
        painter.drawImage(QRectF(rect()), m_image, cropRect());
        // Outside the circle the picture is veiled: what stays clear is what is kept.
        QPainterPath veil;
        veil.addRect(QRectF(rect()));
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        painter.fillPath(veil.subtracted(circle), QColor::fromRgba(Palette::shade(150)));
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Remembered so that each move pans by the distance since the previous event, not since
        // the press.
        m_last = event->position();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton) {
            panBy(event->position() - m_last);
            m_last = event->position();
        }
        event->accept();
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // Only the sign of the vertical delta counts: up multiplies by 1.1 (1.0, 1.1, 1.21), while
        // down or zero divides by 1.1. onZoom then moves the slider to match.
        setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.1 : 1 / 1.1));
        if (onZoom)
            onZoom(m_zoom);
        event->accept();
    }

private:
    void clampPan()
    {
        // squareCropRect reports through its last argument the pan it actually used. Storing that
        // keeps m_pan within the allowed range instead of accumulating drags past the edge.
        QPointF used;
        squareCropRect(m_image.size(), width(), m_zoom, m_pan, &used);
        m_pan = used;
    }

    QImage m_image;
    double m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_last;
};

ImageCropDialog::ImageCropDialog(const QImage& image, const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageCropDialog"));
    const AppLocalizations& l10n = AppLocalizations::of();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 14);
    layout->setSpacing(12);
    auto* heading = new ElidedLabel(title);
    heading->setTextFont(appFont(18, 800));
    heading->setColor(QColor::fromRgba(Palette::ink));
    layout->addWidget(heading);
    m_viewport = new CropViewport(image);
    layout->addWidget(m_viewport, 0, Qt::AlignHCenter);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(100, 400);
    // The slider works in hundredths, so a value of 150 gives a zoom of 1.5.
    connect(slider, &QSlider::valueChanged, this, [this](int v) { m_viewport->setZoom(v / 100.0); });
    m_viewport->onZoom = [slider](double z) {
        // Blocked so that moving the slider here does not emit valueChanged and set the zoom
        // again, truncated to hundredths (for example 1.331 would become 1.33).
        const QSignalBlocker block(slider);
        slider->setValue(int(z * 100));
    };
    layout->addWidget(slider);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = makeSocialTextButton(pickText(l10n, QStringLiteral("취소"), QStringLiteral("Cancel"),
                                             QStringLiteral("キャンセル"), QStringLiteral("取消")));
    m_done = makeSocialFilledButton(pickText(l10n, QStringLiteral("완료"), QStringLiteral("Done"),
                                             QStringLiteral("完了"), QStringLiteral("完成")));
    actions->addWidget(m_cancel);
    actions->addWidget(m_done);
    layout->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, [this] { dismissModalRoute(this); });
    // The crop square becomes the QRectF that showModalRoute returns in cropToSquare.
    connect(m_done, &QPushButton::clicked, this, [this] { closeModalRoute(this, cropRect()); });
}

QRectF ImageCropDialog::cropRect() const
{
    return m_viewport->cropRect();
}

double ImageCropDialog::zoom() const
{
    return m_viewport->zoom();
}

void ImageCropDialog::setZoom(double zoom)
{
    m_viewport->setZoom(zoom);
}

void ImageCropDialog::panBy(QPointF delta)
{
    m_viewport->panBy(delta);
}

QSize ImageCropDialog::sizeHint() const
{
    // The viewport plus the layout's 22-pixel left and right margins: 280 + 44 = 324.
    return QSize(kViewportSide + 44, QWidget::sizeHint().height());
}

void ImageCropDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCreamPanel(painter, QRectF(rect()), 20);
}

namespace {

// The largest picture file the user may choose.
constexpr qint64 kChosenPictureMaxBytes = 64 * 1024 * 1024;

class DesktopPicker final : public ProfileImagePicker {
public:
    QCoro::Task<std::optional<QString>> pickImage(QWidget* context) override
    {
        const QString path =
            QFileDialog::getOpenFileName(context ? context->window() : nullptr, QString(), QString(),
                                         QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
        // An empty path means the file dialog was cancelled.
        if (path.isEmpty())
            co_return std::nullopt;
        co_return path;
    }

    QCoro::Task<std::optional<QString>> cropToSquare(QWidget* context, QString path, QString title) override
    {
        // Decoded no larger than the crop can use: the output is 512 pixels at a zoom of up to 4.
        const DecodedPicture decoded =
            decodePictureFile(path, PictureKind::ChosenPhoto, kChosenPictureMaxBytes);
        const QImage image = decoded.image;
        // A null image means decoding failed. The decoder's error text goes into the exception,
        // which is the failure the picker interface declares.
        if (image.isNull())
            throw std::runtime_error(("cannot read the picture: " + decoded.error).toStdString());
        auto* dialog = new ImageCropDialog(image, title);
        const ModalRouteOptions options;
        const std::optional<QRectF> crop =
            co_await showModalRoute<QRectF>(context, static_cast<QWidget*>(dialog), options);
        // No rectangle means the crop dialog was dismissed, so there is no file.
        if (!crop)
            co_return std::nullopt;
        // The chosen square of the full decoded image is rendered at 512 pixels and saved as a
        // JPEG of quality 85.
        co_return saveJpegToTemporaryFile(renderSquareCrop(image, *crop, 512), 85);
    }
};

} // namespace

std::shared_ptr<ProfileImagePicker> desktopProfileImagePicker()
{
    return std::make_shared<DesktopPicker>();
}
