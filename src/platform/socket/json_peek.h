#pragma once
// A look at one member of a large JSON text without parsing it: a linear scan that builds
// nothing, for a reader that wants one word of a message before deciding to read it whole.
//
//   jsonPeekString(uR"(["state",{"id":3,"stage":"open"}])", 1, QLatin1StringView("stage"));   // "open"

#include <QLatin1StringView>
#include <QStringView>

#include <optional>

// In the JSON list `json`, element `index` must be a map: the text of its top-level member
// `key` when that member is a string without escapes and the map names it once. Nothing
// otherwise (also when the text is not well-formed as far as the scan went, or a key of the
// map is written with escapes, which could spell `key` too).
std::optional<QStringView> jsonPeekString(QStringView json, qsizetype index, QLatin1StringView key);
