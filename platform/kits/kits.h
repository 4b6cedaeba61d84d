// Umbrella header of this module.
#pragma once

#include "core/core.h"
#include "kits/fileoperation.h"
#include "kits/numericedit.h"
#include "kits/numspinctrl.h"
#include "kits/shadebutton.h"
#include "kits/buttonst.h"
#include "kits/balloonhelp.h"
#include "kits/dibsectionlite.h"
