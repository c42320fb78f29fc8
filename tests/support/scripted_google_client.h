#pragma once
// A Google account client whose start and sign-out fail with the texts a test sets, and that
// counts its calls.

#include "services/account/google_account_client.h"

#include <stdexcept>
#include <string>

struct ScriptedGoogleClient : GoogleAccountClient {
    std::string initFailure; // empty: it initialises
    std::string signOutFailure;
    int initializations = 0;
    int signOuts = 0;
    void initialize() override
    {
        ++initializations;
        if (!initFailure.empty())
            throw std::runtime_error(initFailure);
    }
    void signOut() override
    {
        ++signOuts;
        if (!signOutFailure.empty())
            throw std::runtime_error(signOutFailure);
    }
};
