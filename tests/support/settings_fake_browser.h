#pragma once

#include "platform/browser.h"

#include <QList>
#include <QUrl>

#include <functional>

// Stands in for the system browser: records what it was asked to open, answers as told,
// and can act on an address (a test that plays the browser fetches it).
class SettingsFakeBrowser final : public Browser {
public:
    bool opens = true;
    QList<QUrl> opened;
    QList<QUrl> checked;
    std::function<void(const QUrl&)> onOpen;

    bool canOpen(const QUrl& url) const override
    {
        const_cast<SettingsFakeBrowser*>(this)->checked.append(url);
        return Browser::canOpen(url);
    }
    bool open(const QUrl& url) override
    {
        opened.append(url);
        if (!opens)
            return false;
        if (onOpen)
            onOpen(url);
        return true;
    }
};
