// The 22 GUI events: their numbers, their names, and the two message templates each has. A
// name template carries the event's name and one typed value per handler parameter, the types
// a script handler of that name must declare; a number template carries the event's number and
// is what the window manager fills and sends into the tree.
#pragma once

#include "core/value/NetArgument.h"

class Net_CMessage;

enum Gui_EEvent : int
{
    Gui_eEvent_Null = 0,
    Gui_eEvent_MouseMove = 1,
    Gui_eEvent_MouseRoll = 2,
    Gui_eEvent_MouseEnter = 3,
    Gui_eEvent_MouseLeave = 4,
    Gui_eEvent_MouseDown = 5,
    Gui_eEvent_MouseUp = 6,
    Gui_eEvent_MouseDblClick = 7,
    Gui_eEvent_MouseClick = 8,
    Gui_eEvent_KeyDown = 9,
    Gui_eEvent_KeyUp = 10,
    Gui_eEvent_Char = 11,
    Gui_eEvent_Loop = 12,
    Gui_eEvent_GainFocus = 13,
    Gui_eEvent_LoseFocus = 14,
    Gui_eEvent_Enable = 15,
    Gui_eEvent_Disable = 16,
    Gui_eEvent_Show = 17,
    Gui_eEvent_Hide = 18,
    Gui_eEvent_Create = 19,
    Gui_eEvent_Destroy = 20,
    Gui_eEvent_Debug = 21,
};

constexpr int GUI_NUM_EVENTS = 22;
// The most values an event carries after its name or number (Debug's five).
constexpr int GUI_MAX_EVENT_VALUES = 5;

// One row of the event table: the name, the number of arguments with the name (or number)
// included, and the type of each value after it (eNoType: untyped, any handler type fits).
struct Gui_SEventInfo
{
    const char* m_szName;
    int m_iNumArgs;
    Net_EArgumentType m_aeTypes[GUI_MAX_EVENT_VALUES];
};

// The row of an event number; null outside 0..21.
const Gui_SEventInfo* Gui_fnGetEventInfo(int _iEvent);
// The event number of a name, or -1.
int Gui_fnFindEvent(const char* _szName);

// Fills the templates of an event: the name with typed zero values, or the number with its
// values left empty until an event fills them.
void Gui_fnBuildNameTemplate(int _iEvent, Net_CMessage& _roTemplate);
void Gui_fnBuildNumberTemplate(int _iEvent, Net_CMessage& _roTemplate);
