// Precompiled header of the editor: the layer and the C++ headers used widely.
#pragma once

#include "vafx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
