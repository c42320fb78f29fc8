#pragma once

#include "widgets/kit/cached_remote_image.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/secure_asset_image.h"

#include <QWidget>

#include <optional>

// Shown in place of a local character picture that is missing, undecodable or not a safe
// asset path (a dark slate box).
inline constexpr QRgb kCharacterImageErrorColor = Palette::missingArt;

// Paints a character's picture into box: nothing for an absent or empty asset, the cached
// remote image for a web address, else the protected local asset (the dark slate box when it
// cannot be shown). repaintTarget is repainted when a remote image arrives.
void paintCharacterImage(QPainter& painter, const QRectF& box, const std::optional<QString>& imageAsset,
                         ImageFit fit = ImageFit::Fill, QWidget* repaintTarget = nullptr);

// The view of a character's picture from the card's image asset (see paintCharacterImage).
// An absent or empty asset gives an empty box of zero size.
class CharacterImage : public QWidget {
    Q_OBJECT
public:
    explicit CharacterImage(std::optional<QString> imageAsset = std::nullopt, ImageFit fit = ImageFit::Fill,
                            std::optional<qreal> height = std::nullopt, QWidget* parent = nullptr);

    void setProps(std::optional<QString> imageAsset, ImageFit fit = ImageFit::Fill,
                  std::optional<qreal> height = std::nullopt);

    enum class Kind { Empty, Remote, Local };
    Kind kind() const { return m_kind; }
    // The child view that draws the picture (none for an empty asset).
    QWidget* content() const { return m_content; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<QString> m_imageAsset;
    ImageFit m_fit;
    std::optional<qreal> m_height;
    Kind m_kind = Kind::Empty;
    QWidget* m_content = nullptr;
    bool m_zeroSized = false;
};

// AssetService.characterImage as a view.
CharacterImage* characterImage(const std::optional<QString>& imageAsset, ImageFit fit = ImageFit::Fill,
                               std::optional<qreal> height = std::nullopt, QWidget* parent = nullptr);
