#pragma once
// Names a hostile server may give a seat, for the views that draw them: letters under towers
// of combining marks (above the letters and below them), runs of emoji joined into one
// cluster, and both as the reading keeps them. A view must keep each inside the box it gives
// the name, whatever the reading let through.

#include "models/server_text.h"
#include "support/picture_checks.h"
#include "support/widgets_test_support.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace hostile_names {

// `letters` letters, each under `marks` combining marks: above them (U+0300 on) or below
// them (U+0316 on).
inline QString markedLetters(int letters, int marks, bool below = false)
{
    QString text;
    for (int i = 0; i < letters; ++i) {
        text += QChar(u'a' + i % 26);
        for (int m = 0; m < marks; ++m)
            text += QChar(char16_t((below ? 0x316 : 0x300) + (below ? m % 10 : m % 21)));
    }
    return text;
}

// `count` emoji joined by zero-width joiners.
inline QString joinedEmoji(int count)
{
    static const char32_t emoji[] = {0x1F469, 0x1F468, 0x1F467, 0x1F466, 0x1F9D1};
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QChar(0x200D);
        text += QString::fromUcs4(&emoji[i % 5], 1);
    }
    return text;
}

struct Name {
    const char* tag;
    QString text;
};

inline QList<Name> names()
{
    return {{"marks above", markedLetters(6, 60)},
            {"marks below", markedLetters(6, 60, true)},
            {"marks above, as read", serverName(markedLetters(6, 60))},
            {"marks below, as read", serverName(markedLetters(6, 60, true))},
            {"joined emoji", joinedEmoji(30)},
            {"joined emoji, as read", serverName(joinedEmoji(30))}};
}

// A view drawn with a name in it, and the box it gives the name (in the view's pixels).
struct NamePicture {
    QImage picture;
    QRect box;
};

inline NamePicture namePicture(QWidget* view, const QWidget* nameWidget, double ratio)
{
    return {picture_checks::pictureAt(view, ratio),
            QRect(nameWidget->mapTo(view, QPoint(0, 0)), nameWidget->size())};
}

// The ink of the name in `hostile` outside its box, against the same view with a plain name
// (`plain`): a view may give a longer name a wider box, so what counts is outside both. The
// hostile picture is saved as `area`/names-`tag`.png to be looked at.
inline QStringList nameInkOutside(const NamePicture& plain, const NamePicture& hostile, const QString& area,
                                  QString tag)
{
    tag.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    hostile.picture.save(widgets_test::outputDir(area) + QStringLiteral("/names-") + tag +
                         QStringLiteral(".png"));
    if (plain.box.topLeft() != hostile.box.topLeft() || plain.box.height() != hostile.box.height())
        return {QStringLiteral("%1: the name's box moved with the name").arg(tag)};
    return picture_checks::inkOutside(plain.picture, hostile.picture, plain.box.united(hostile.box), tag);
}

} // namespace hostile_names
