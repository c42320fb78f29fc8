#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

// The photo or logo at a web address, read through the shared network images: the picture
// once it is there, else a null image, and `ready` is called on `requester` (at most once)
// when the result arrives. A picture that cannot be loaded stays null.
QImage networkPicture(const QString& address, QObject* requester, std::function<void()> ready);
