#pragma once

#include <QCoroTask>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

// Where the profile editor gets a picture: the user's choice of a file and its crop to a
// square JPEG. Tests put in their own.
class ProfileImagePicker {
public:
    virtual ~ProfileImagePicker() = default;
    // An image file chosen by the user, or none.
    virtual QCoro::Task<std::optional<QString>> pickImage(QWidget* context) = 0;
    // A new JPEG file (quality 85, at most 512 × 512) of a square cut from `path`, or none
    // when the user cancelled. Throws std::runtime_error when the picture cannot be read
    // or written.
    virtual QCoro::Task<std::optional<QString>> cropToSquare(QWidget* context, QString path,
                                                             QString title) = 0;
};

// The desktop's: an open-file dialog limited to images and the crop dialog.
std::shared_ptr<ProfileImagePicker> desktopProfileImagePicker();

// The crop view: the picture covering a square, a circular frame, pan by dragging and
// zoom by the wheel or the slider; closes with the square of the picture (in its pixels).
class ImageCropDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kViewportSide = 280;
    ImageCropDialog(const QImage& image, const QString& title, QWidget* parent = nullptr);

    QRectF cropRect() const;
    double zoom() const;
    void setZoom(double zoom);
    void panBy(QPointF delta);
    class QPushButton* doneButton() const { return m_done; }
    class QPushButton* cancelButton() const { return m_cancel; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class CropViewport* m_viewport = nullptr;
    QPushButton* m_done = nullptr;
    QPushButton* m_cancel = nullptr;
};
