#include "MD_UsageCollection.h"
