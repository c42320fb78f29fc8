#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

// Pictures the home screen takes from web addresses (the user's photo, the Google logo).
// Only http and https addresses reach the loader; any other address gives a null image,
// so the view shows its fallback.

// Loads the picture of an address: the image once it is there, else a null image and
// `ready` is called (at most once) when the result arrives.
using HomeWebImageLoader =
    std::function<QImage(const QString& address, QObject* requester, std::function<void()> ready)>;

// Tests install their own loader; an empty one restores the network loader.
void setHomeWebImageLoader(HomeWebImageLoader loader);

// The picture for `address`, null when the address is not a web address, still loading,
// or failed.
QImage homeWebImage(const QString& address, QObject* requester, std::function<void()> ready);
