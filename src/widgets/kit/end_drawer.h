#pragma once

#include "widgets/kit/animation_driver.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// A panel that slides in from the end (right) edge of a host view over a dimmed scrim:
// the chat and game-log drawers of a room. A whole slide takes 250 ms (ease-out cubic); one
// that turns round part-way takes its share of that. Its content exists only while the drawer is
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

    static constexpr int kSlideMs = 250;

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
    AnimationDriver::Id m_animation = 0;
    double m_progress = 0; // 0 closed, 1 open
    bool m_open = false;
    bool m_pressOnScrim = false;
};
