#pragma once

#include "widgets/kit/palette.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class AvatarView;
class QHBoxLayout;

// A glyph of the icon font at a fixed size.
class SocialGlyph : public QWidget {
public:
    SocialGlyph(char16_t icon, const QColor& color, double size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t m_icon;
    QColor m_color;
    double m_size;
};

// The top line of the notes and friends sheets: a glyph, the title and, at the right,
// whatever buttons the sheet adds.
class SocialSheetHeader : public QWidget {
public:
    SocialSheetHeader(char16_t icon, const QString& title, QWidget* parent = nullptr);
    void addButton(QWidget* button);

private:
    QHBoxLayout* m_layout;
};

// One person's row in the notes and friends sheets: a rounded panel holding a round
// 36-pixel avatar, the row's own content beside it and a trailing view at the right.
// A tappable row reports a press released over it outside its buttons.
class SocialPersonRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAvatarRadius = 18;

    struct Props {
        QString name;
        std::optional<QString> photoUrl;
        QColor fill = QColor::fromRgba(Palette::personRowFill);
        QColor border = QColor::fromRgba(Palette::tan);
        bool tappable = false;
    };

    // Takes ownership of `content` and `trailing` (either may be null).
    SocialPersonRow(Props props, QWidget* content, QWidget* trailing, QWidget* parent = nullptr);

    bool tappable() const { return m_props.tappable; }
    AvatarView* avatar() const { return m_avatar; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Props m_props;
    AvatarView* m_avatar;
    bool m_pressed = false;
};
