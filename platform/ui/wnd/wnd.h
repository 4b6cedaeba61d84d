// Umbrella header of the windows module: windows, message maps, dialogs,
// controls, data exchange, the application object, threads, message boxes,
// menus and window device contexts.
#pragma once

#include "core/core.h"
#include "ui/res/res.h"
#include "ui/gdi/gdi.h"
#include "ui/wnd/winuser.h"
#include "ui/wnd/msgmap.h"
#include "ui/wnd/cwnd.h"
#include "ui/wnd/windc.h"
#include "ui/wnd/controls.h"
#include "ui/wnd/imagelist.h"
#include "ui/wnd/listctrl.h"
#include "ui/wnd/treectrl.h"
#include "ui/wnd/animatectrl.h"
#include "ui/wnd/tooltip.h"
#include "ui/wnd/datetimectrl.h"
#include "ui/wnd/dialog.h"
#include "ui/wnd/propsheet.h"
#include "ui/wnd/menu.h"
#include "ui/wnd/winapp.h"
#include "ui/wnd/msgbox.h"
#include "ui/wnd/filedlg.h"
#include "ui/wnd/colordlg.h"
#include "ui/wnd/fontdlg.h"
#include "ui/wnd/printdlg.h"
#include "ui/wnd/dragdrop.h"
