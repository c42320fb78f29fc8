#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// The page's side drawer: a panel that slides in from the trailing edge over a scrim that
// closes it when tapped. It covers its parent while open; closed, it is hidden and takes
// no input. The content is set by the page and owned by the drawer.
class EndDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 360;
    static constexpr int kSlideMs = 220;
    static constexpr QRgb kScrim = 0x8A000000; // black at 54 %

    explicit EndDrawer(QWidget* parent);
    // Replaces the content (the previous one is deleted); nullptr leaves the panel empty.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    QWidget* panel() const { return m_panel; }

    bool isOpen() const { return m_open; }
    void open();
    void close();
    // Jumps the slide to its end (tests and screenshots).
    void finishSlide();

signals:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setOpen(bool open);
    void place();

    QWidget* m_panel;
    QPointer<QWidget> m_content;
    QVariantAnimation* m_slide;
    double m_shown = 0; // 0 closed, 1 open
    bool m_open = false;
};
