#pragma once
// The event socket's wire trace: every request, transport and attempt as it
// starts and ends. Off unless asked for ("vendral.eventsocket.trace.debug=true"
// in QT_LOGGING_RULES); the session tests keep it to show when one fails.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEventSocketTrace)
