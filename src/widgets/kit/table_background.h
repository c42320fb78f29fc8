#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>

// The table-top backdrop behind the home screen, the game table and the guide: the
// table image covering the area, enlarged by 1.06 about its centre and blurred
// (sigma 10), under a near-black green veil, with the child over it. The blurred
// picture is made once per size and kept; painting only draws it.
class TableBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr double kZoom = 1.06;
    static constexpr double kBlurSigma = 10;

    explicit TableBackground(QWidget* child = nullptr, QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }

    // Where the table image comes from: the protected asset by default. A null image
    // (missing or unreadable asset) shows a plain felt gradient instead.
    using ImageSource = std::function<QImage()>;
    static void setImageSource(ImageSource source);
    static QImage tableImage();

    // The blurred, veiled backdrop for an area in device pixels at a device pixel
    // ratio (the blur is 10 logical pixels); cached by size and ratio.
    static QImage backdropFor(const QSize& pixelSize, double devicePixelRatio = 1.0);
    // How many backdrops have been computed (for tests of the cache).
    static int backdropsComputed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_child = nullptr;
};
