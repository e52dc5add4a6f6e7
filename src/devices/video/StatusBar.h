// The status bar: a row of parts along the bottom of a window, each holding a text, which the
// game draws itself; the bar takes no room of its own (height 0). It is a child window of the
// class PLAT_STATUS_BAR_CLASS, driven by the messages below.
#pragma once

#include "devices/video/Windows.h"

#include <string>
#include <vector>

inline constexpr const char* PLAT_STATUS_BAR_CLASS = "StatusBar";

enum Plat_EStatusBarMessage : unsigned
{
    Plat_eSB_SetText = Plat_eWM_User + 1,  // wparam: part; lparam: the text (const char*)
    Plat_eSB_GetText = Plat_eWM_User + 2,  // wparam: part; lparam: std::string* to fill
    Plat_eSB_SetParts = Plat_eWM_User + 4, // wparam: count; lparam: the right end of each part (const int*)
    Plat_eSB_GetParts = Plat_eWM_User + 6, // lparam: std::vector<int>* to fill; answers the count
};

// Creates a status bar in a window (registering its class on first use); null when the parent
// is no window.
Plat_HWindow Plat_fnCreateStatusBar(Plat_HWindow _hParent);
int Plat_fnGetStatusBarHeight(Plat_HWindow _hStatusBar);
// What a bar holds: the right end of each part, and a part's text ("" beyond the parts).
std::vector<int> Plat_fnGetStatusBarParts(Plat_HWindow _hStatusBar);
std::string Plat_fnGetStatusBarText(Plat_HWindow _hStatusBar, int _iPart);
