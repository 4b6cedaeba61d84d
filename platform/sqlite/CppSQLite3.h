// CppSQLite3-style classes over SQLite 3.
#pragma once

#include "core/core.h"
