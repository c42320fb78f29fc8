#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// A panel that slides in from the end (right) edge of a host view over a dimmed scrim:
// the chat and game-log drawers of a room. Its content exists only while the drawer is
// open or moving: every opening builds it anew with the builder, and it is destroyed
// once the drawer has closed. A tap on the scrim or Escape closes it.
class EndDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 360;
    static constexpr double kMaxWidthShare = 0.85;

    // Covers `host` (a child of it, kept at its size).
    explicit EndDrawer(QWidget* host);

    void setContentBuilder(std::function<QWidget*()> builder);
    // Opens the drawer (builds the content); nothing when it is open already.
    void open();
    // Builds the content anew in place of the shown one (another kind of drawer for the
    // same place); nothing while no content is shown.
    void rebuildContent();
    // Closes the drawer; the content goes once the panel has left.
    void close();
    // Open or opening.
    bool isOpen() const { return m_open; }
    // Open, opening or closing: while the content exists.
    bool isShown() const { return m_content != nullptr; }
    QWidget* content() const { return m_content; }
    // The panel's rectangle at full opening for the current host size.
    QRect panelRect() const;
    double progress() const { return m_progress; }

    // Length of the slide; 0 makes it immediate (tests).
    static void setAnimationMs(int ms);

signals:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void animateTo(double target);
    void placeContent();
    void finishClose();

    QPointer<QWidget> m_host;
    std::function<QWidget*()> m_builder;
    QPointer<QWidget> m_content;
    QVariantAnimation* m_animation = nullptr;
    double m_progress = 0; // 0 closed, 1 open
    bool m_open = false;
    bool m_pressOnScrim = false;
};
