#pragma once

#include "widgets/kit/palette.h"

#include <QAbstractButton>
#include <QColor>
#include <QPushButton>
#include <QString>

#include <optional>

// The buttons of the social sheets and dialogs: one look for all of them.

// A filled button (green unless told); white bold label, optional leading glyph.
QPushButton* makeSocialFilledButton(const QString& text,
                                    const QColor& color = QColor::fromRgba(Palette::green),
                                    std::optional<char16_t> icon = std::nullopt, QWidget* parent = nullptr);
// A quiet text button in `color`, optional leading glyph.
QPushButton* makeSocialTextButton(const QString& text, const QColor& color = QColor::fromRgba(Palette::brown),
                                  std::optional<char16_t> icon = std::nullopt, QWidget* parent = nullptr);

// A round icon button with a tooltip; `disc` fills a circle behind the glyph.
class SocialIconButton : public QAbstractButton {
    Q_OBJECT
public:
    SocialIconButton(char16_t icon, const QString& tooltip, const QColor& color, QWidget* parent = nullptr);

    void setDisc(const QColor& disc)
    {
        m_disc = disc;
        update();
    }
    void setGlyphSize(double size)
    {
        m_glyph = size;
        update();
    }
    char16_t icon() const { return m_icon; }
    QSize sizeHint() const override { return QSize(36, 36); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t m_icon;
    QColor m_color;
    QColor m_disc = Qt::transparent;
    double m_glyph = 22;
};
