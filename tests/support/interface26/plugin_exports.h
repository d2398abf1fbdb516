#pragma once
// Tests built for interface 26 reach that module's entry points by the same include.
#include "api26/plugin_exports.h"
