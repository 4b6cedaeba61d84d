// The window classes the layer registers (platform/ui/wnd, one file per control). Dialog
// templates may name only these, and the classes a program registers itself (named to
// vornel_add_resources with CLASSES): the resource compiler refuses any other, which would
// otherwise become a blank window. A test checks that each class here is registered; a new
// control adds its class here.
#pragma once

namespace vres {

inline constexpr const char* kLayerWindowClasses[] = {
    "Button",
    "Edit",
    "Static",
    "ListBox",
    "ComboBox",
    "ScrollBar",
    "msctls_progress32",
    "msctls_trackbar32",
    "msctls_updown32",
    "SysListView32",
    "SysAnimate32",
    "SysDateTimePick32",
    "SysTreeView32",
    "SysIPAddress32",
};

}  // namespace vres
