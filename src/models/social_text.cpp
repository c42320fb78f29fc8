#include "models/social_text.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

constexpr char16_t kEllipsis = 0x2026;

// `text` cut to at most `units` code units without splitting a surrogate pair.
QStringView unitsHead(QStringView text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    if (units > 0 && text.at(units - 1).isHighSurrogate())
        --units;
    return text.left(units);
}

} // namespace

QString noteBody(const QString& text)
{
    const QStringView head = unitsHead(text, kNoteBodyMaxUnits);
    const bool headCut = head.size() < text.size();
    // Where each of the first characters ends, one more than are kept: enough to tell
    // whether the body fits.
    QList<qsizetype> ends;
    ends.reserve(kNoteBodyMaxChars + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    for (qsizetype at = finder.toNextBoundary(); at != -1 && ends.size() <= kNoteBodyMaxChars;
         at = finder.toNextBoundary()) {
        if (at > 0)
            ends.append(at);
    }
    if (!headCut && ends.size() <= kNoteBodyMaxChars)
        return text;
    // The head's last character may go on past it; the ellipsis takes one place.
    qsizetype keep = std::min<qsizetype>(ends.size() - (headCut ? 1 : 0), kNoteBodyMaxChars - 1);
    const qsizetype end = keep > 0 ? ends.at(keep - 1) : 0;
    QString out = head.left(end).toString();
    out.append(QChar(kEllipsis));
    return out;
}

QString serverId(const QString& text)
{
    if (text.size() <= kServerIdMaxUnits)
        return text;
    return unitsHead(text, kServerIdMaxUnits).toString();
}

std::optional<QString> photoAddress(const std::optional<QString>& address)
{
    if (address && address->size() > kPhotoAddressMaxUnits)
        return std::nullopt;
    return address;
}
