#pragma once

#include <QString>

#include <optional>

// Image paths of the game's cards, backs and portals, and the rule that tells a local asset
// path from a web address. The views of character images live in widgets/character_image.h.
class AssetService {
public:
    AssetService() = delete;

    static inline const QString kPearlBack = QStringLiteral("assets/scans/backs/pearl_back.webp");
    static inline const QString kCharacterBack = QStringLiteral("assets/scans/backs/character_back.webp");
    static inline const QString kTableBack = QStringLiteral("assets/scans/backs/table_back.webp");
    static inline const QString kFirstPlayerMarker =
        QStringLiteral("assets/scans/portals/first_player_marker.webp");
    static inline const QString kDefaultPortal = QStringLiteral("assets/scans/portals/portal_1.webp");
    static inline const QString kAppIcon = QStringLiteral("assets/icon/app_icon.png");

    // How many portal mats ship ("portal_1.webp" .. "portal_<n>.webp").
    static constexpr int kPortalCount = 5;

    // The pearl back for a value below 1, else "assets/scans/pearls/pearl_<value>[_swap].webp".
    static QString getPearlAsset(int value, bool swap);

    // "assets/scans/portals/portal_<number>.webp" (numbers from 1).
    static QString portalAsset(int number);

    // True when the text parses as an address with the scheme http or https (any case).
    static bool isRemoteAsset(const std::optional<QString>& text);

    // True when a local asset path named by the server may be opened: under "assets/" and
    // without "." or ".." parts; anything else must show the error view.
    static bool isSafeLocalAsset(const QString& path);
};
