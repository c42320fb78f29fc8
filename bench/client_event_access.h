#pragma once
// Reaches VendralClient's event entry, the step the socket's handler calls for every pushed
// event (VendralClient names this class its friend for tests and benchmarks).

#include "services/session/vendral_client.h"

#include <QJsonArray>
#include <QString>

class VendralClientTestAccess {
public:
    static void handleEvent(VendralClient& client, const QString& name, const QJsonArray& args)
    {
        client.handleEvent(name, args);
    }
};
