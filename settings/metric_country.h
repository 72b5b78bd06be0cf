// Whether the user's country uses metric paper: decides the default form of a
// new devmode and the metric flag of new printer settings.
#pragma once

#include "platform/wintypes.h"

// FALSE for the countries that use Letter paper, and when the locale gives no
// country; TRUE otherwise.
BOOL IsMetricCountry();
