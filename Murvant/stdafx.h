// Precompiled header of the journal viewer: the layer and the C++ headers used widely.
#pragma once

#include "vafx.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
