/*
 * Defines the trace category, which shows info and above by default.
 */
#include "platform/socket/event_socket_trace.h"

Q_LOGGING_CATEGORY(lcEventSocketTrace, "vendral.eventsocket.trace", QtInfoMsg)
