// Precompiled header of the keyboard designer: the layer and the C++ headers used widely.
#pragma once

#include "vafx.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
