# Settings for the program's own art and sounds. Override with -DNAME=value.
#
# The pass phrase and fallback seed make the key stream of the protected image files under
# assets/scans/. The committed files were made with the defaults below; a build with other
# values must regenerate them (tools/regenerate_assets.sh reads the same build folder).

set(VENDRAL_ASSET_PASSPHRASE "amber-lantern-vx-3f9c01ab" CACHE STRING
    "Pass phrase of the protected card art: two lower-case words, a two-character tag and eight hex digits, joined by hyphens")
set(VENDRAL_ASSET_FALLBACK_SEED "0x6D2B79F5" CACHE STRING
    "Key-stream seed used when the pass phrase hashes to 0 (32-bit, non-zero)")

string(LENGTH "${VENDRAL_ASSET_PASSPHRASE}" _vendral_phrase_length)
if(NOT VENDRAL_ASSET_PASSPHRASE MATCHES "^[a-z]+-[a-z]+-[a-z0-9][a-z0-9]-[0-9a-f]+$"
   OR NOT _vendral_phrase_length EQUAL 25)
  message(FATAL_ERROR "VENDRAL_ASSET_PASSPHRASE must be 25 characters: word-word-tg-xxxxxxxx (lower case, hex digits)")
endif()
if(NOT VENDRAL_ASSET_FALLBACK_SEED MATCHES "^(0x[0-9A-Fa-f]+|[0-9]+)$")
  message(FATAL_ERROR "VENDRAL_ASSET_FALLBACK_SEED must be a 32-bit number")
endif()
math(EXPR _vendral_seed "${VENDRAL_ASSET_FALLBACK_SEED}" OUTPUT_FORMAT HEXADECIMAL)
if(_vendral_seed EQUAL 0 OR _vendral_seed GREATER 4294967295)
  message(FATAL_ERROR "VENDRAL_ASSET_FALLBACK_SEED must be a non-zero 32-bit number")
endif()

set(VENDRAL_ASSET_INSTALL_DIR "share/vendral" CACHE STRING
    "Folder under the install prefix that receives the assets/ folder")

# One generated header, visible to every target defined after this file is included.
set(_vendral_asset_generated ${CMAKE_BINARY_DIR}/generated-assets)
file(CONFIGURE OUTPUT ${_vendral_asset_generated}/vendral/asset_settings.h CONTENT [[
#pragma once
// Values fixed when the program is built (see cmake/VendralAssets.cmake).
#include <cstdint>

namespace vendral::assets {
inline constexpr const char* kPassPhrase = "@VENDRAL_ASSET_PASSPHRASE@";
inline constexpr std::uint32_t kFallbackSeed = @_vendral_seed@u;
// The folder that holds assets/ in an installed copy, relative to the install prefix (so
// to the executable's folder's parent); then where it is looked for when the program runs
// from elsewhere: the install prefix it was built for, and the source tree.
inline constexpr const char* kAssetInstallDir = "@VENDRAL_ASSET_INSTALL_DIR@";
inline constexpr const char* kSourceAssetRoot = "@CMAKE_SOURCE_DIR@";
inline constexpr const char* kInstalledAssetRoot = "@CMAKE_INSTALL_PREFIX@/@VENDRAL_ASSET_INSTALL_DIR@";
}  // namespace vendral::assets
]] @ONLY)
include_directories(${_vendral_asset_generated})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${VENDRAL_ASSET_INSTALL_DIR}/assets
        PATTERN "*.desktop" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/assets/vendral.desktop DESTINATION share/applications OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/assets/icon/app_icon.png DESTINATION share/icons/hicolor/512x512/apps
        RENAME vendral.png OPTIONAL)
