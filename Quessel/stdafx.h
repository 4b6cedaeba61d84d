// Precompiled header of the launcher: the layer and the C++ headers used widely.
#pragma once

#include "vafx.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
