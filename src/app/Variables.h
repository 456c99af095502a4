#pragma once

// The start-up values live in core, so that windows outside the application shell read them too.
#include "core/Variables.h"
