#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

// The table-top backdrop behind the home screen, the game table and the guide: the
// table image covering the area, enlarged by 1.06 about its centre and blurred
// (sigma 10), under a near-black green veil, with the child over it. The blurred
// picture is made once per size and kept, the sizes shown lately under one byte budget
// shared by every view (a view keeps the one it shows itself, so a size no longer on screen
// leaves first); painting only copies it (it is opaque). The first
// picture of a view is made when it first paints; a picture for a new size is made on a
// worker thread, and until it is ready the view shows its last one stretched over the new
// size. A view over it may lay see-through layers on the backdrop (a board's blurred portal
// art under its strips): they are drawn on it once per size into the picture copied, and the
// plain picture of that size goes (it is made again when the layers change or go).
class TableBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr double kZoom = 1.06;
    static constexpr double kBlurSigma = 10;
    // The least room for backdrops, a little more than a 2560x1440 window's.
    static constexpr qsizetype kLeastBackdropBudgetBytes = 16 * 1024 * 1024;
    // The budget for a screen of `devicePixels`: its whole backdrop and a quarter more, so
    // the home screen and the table share the one of a full screen window and one of a
    // smaller size stays beside it.
    static qsizetype backdropBudgetFor(const QSize& devicePixels);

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
    // What the kept backdrops take, and the most they may, in bytes.
    static qsizetype backdropBytes();
    static qsizetype backdropBudget();
    // Tests: another budget (the largest screen's again with a negative one).
    static void setBackdropBudget(qsizetype bytes);
    // A hidden view keeps its last picture at this fraction of each side, to stretch over
    // the window when it shows again before its picture is there: the picture is blurred by
    // ten pixels, so a quarter of its pixels stretched back looks the same for that moment.
    static constexpr int kStandInDivisor = 4;
    static QImage stretchStandIn(const QImage& picture);
    // What the pictures the view holds take (its plain backdrop, the one painted last and the
    // composed one, each once), shared with the cache or not.
    qsizetype heldBytes() const;
    // A view under an opaque page of the window (ModalRouteStack tells it): nothing of it
    // shows, so it lets its pictures go as a hidden one does and paints nothing until it is
    // uncovered.
    void setCovered(bool covered);
    bool isCovered() const { return m_covered; }
    // True while a picture for the view's new size is being made off the UI thread.
    bool backdropPending() const { return m_pending.isValid(); }

    // A see-through picture laid on the backdrop under the child. `key` names what `paint`
    // draws into `box`: layers with equal keys and boxes make equal pictures.
    struct Layer {
        QRectF box; // in this view's logical pixels
        QString key;
        std::function<void(QPainter&, const QRectF&)> paint;
        // Starts making what `paint` draws for a box at a device pixel ratio off the UI thread,
        // if it can: every layer's is started before the first is painted (none: made as painted).
        std::function<void(const QRectF&, double)> prepare = {};
    };
    // The background `widget` lies over, if any.
    static TableBackground* under(const QWidget* widget);
    // The layers of `owner`, drawn while it shows (an empty list takes them away). One owner
    // at a time: a new owner's layers replace the last one's.
    void setLayers(const QWidget* owner, QList<Layer> layers);
    // How many pictures with layers have been composed (for tests of the cache).
    int compositions() const { return m_compositions; }
    // What the picture with the layers takes while it is held, in bytes.
    qsizetype composedBytes() const { return m_composed.sizeInBytes(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void prepareInBackground(const QSize& pixels, double devicePixelRatio);
    bool layersShown() const;
    void prepareLayers();
    // The shown layers drawn on m_backdrop, which is let go (also by the cache, under `backdropKey`).
    QImage composeLayers(const QString& backdropKey);
    // Keeps only a small stand-in of the last picture.
    void letPicturesGo();

    QWidget* m_child = nullptr;
    QImage m_backdrop;            // the backdrop of the size shown, held while the cache lets it go
    QString m_backdropKey;        // its size and ratio
    QImage m_last;                // the picture painted last, at its own size
    int m_lastSource = -1;        // which image source it was made from
    bool m_lastIsStandIn = false; // it is the small stand-in a hidden view keeps
    QSize m_pending;              // the device size of the picture being made, if any
    double m_pendingRatio = 1.0;

    QPointer<const QWidget> m_layersOwner;
    QList<Layer> m_layers;
    QString m_layersKey;                   // the keys and boxes of m_layers
    QImage m_composed;                     // the backdrop with the layers, as last composed
    QString m_composedKey;                 // the backdrop's size and ratio, and the layers
    QPointer<const QWidget> m_composedFor; // the owner whose layers were composed last
    int m_compositions = 0;
    bool m_covered = false;
};
