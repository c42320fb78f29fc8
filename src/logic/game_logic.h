#pragma once

// The client's own rules for paying an activation: the cost patterns, the payment check
// with the seat's lasting abilities and wild pearls, the diamond steps, and the payment
// record the activation dialog hands on.

#include "logic/activation_payment.h"
#include "logic/cost_patterns.h"
#include "logic/diamond_adjustments.h"
#include "logic/payment_check.h"
