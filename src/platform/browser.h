#pragma once

#include <QUrl>

// The system's external browser. A small interface so that tests can stand in for it.
class Browser {
public:
    virtual ~Browser() = default;

    // Whether the address can be opened at all (an absolute http or https address).
    virtual bool canOpen(const QUrl& url) const;
    // Opens the address outside the application; false when it could not be opened.
    virtual bool open(const QUrl& url) = 0;

    // The browser in use: the system's unless a test installed another.
    static Browser& instance();
    // Installs `browser` (nullptr restores the system's); returns the previous one.
    static Browser* setInstance(Browser* browser);
    static Browser& system();
};

// The desktop's browser through QDesktopServices.
class SystemBrowser final : public Browser {
public:
    bool open(const QUrl& url) override;
};
