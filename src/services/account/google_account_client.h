#pragma once

// The platform's Google account client. The browser sign-in never uses it; the
// application only asks it to sign a Google user out.
class GoogleAccountClient {
public:
    virtual ~GoogleAccountClient() = default;
    // Throws std::runtime_error with the platform's reason when it cannot be used.
    virtual void initialize() = 0;
    // Throws std::runtime_error with the platform's reason when the sign-out fails.
    virtual void signOut() = 0;
};
