// The GUI's event table and the templates built from it.
#include "gui/Events.h"

#include "core/value/NetMessage.h"

#include <cstring>

namespace {

// Describes each event in one row, placed so that the event number is the row's index, and builds
// message templates from the rows. Lookups go from number to row or from name to number, and both
// reject unknown input. The rows must stay in the order of Gui_EEvent.
constexpr Gui_SEventInfo g_aoEvents[GUI_NUM_EVENTS] = {
    {"Null", 1, {}},
    {"MouseMove", 3, {i32t, i32t}},
    {"MouseRoll", 4, {i32t, i32t, i32t}},
    {"MouseEnter", 3, {i32t, i32t}},
    {"MouseLeave", 3, {i32t, i32t}},
    {"MouseDown", 4, {i32t, i32t, i32t}},
    {"MouseUp", 4, {i32t, i32t, i32t}},
    {"MouseDblClick", 4, {i32t, i32t, i32t}},
    {"MouseClick", 4, {i32t, i32t, i32t}},
    {"KeyDown", 3, {i32t, i32t}},
    {"KeyUp", 2, {i32t}},
    {"Char", 3, {szt, i32t}},
    {"Loop", 2, {f32t}},
    {"GainFocus", 1, {}},
    {"LoseFocus", 1, {}},
    {"Enable", 1, {}},
    {"Disable", 1, {}},
    {"Show", 1, {}},
    {"Hide", 1, {}},
    {"Create", 1, {}},
    {"Destroy", 1, {}},
    // The name of an event and a rectangle; the handler declares them as it likes.
    {"Debug", 6, {eNoType, eNoType, eNoType, eNoType, eNoType}},
};

} // namespace

const Gui_SEventInfo* Gui_fnGetEventInfo(int _iEvent)
{
    if (_iEvent < 0 || _iEvent >= GUI_NUM_EVENTS)
        return nullptr;
    return &g_aoEvents[_iEvent];
}

int Gui_fnFindEvent(const char* _szName)
{
    if (_szName == nullptr)
        return -1;
    // The comparison is exact, upper and lower case included.
    for (int i = 0; i < GUI_NUM_EVENTS; ++i)
        if (std::strcmp(g_aoEvents[i].m_szName, _szName) == 0)
            return i;
    return -1;
}

void Gui_fnBuildNameTemplate(int _iEvent, Net_CMessage& _roTemplate)
{
    // The number indexes the table directly, so the caller must pass one from 0 to 21.
    const Gui_SEventInfo& roInfo = g_aoEvents[_iEvent];
    _roTemplate.m_fn_vSetArgCount(static_cast<unsigned>(roInfo.m_iNumArgs));
    _roTemplate.m_fn_poGetArg(0)->Set_szValue(roInfo.m_szName);
    for (int i = 1; i < roInfo.m_iNumArgs; ++i)
    {
        Net_CArgument* poValue = _roTemplate.m_fn_poGetArg(i);
        // Argument 0 is the name, so value i has its type at i - 1: MouseMove has 3 arguments, and
        // i = 1 and 2 read types 0 and 1.
        switch (roInfo.m_aeTypes[i - 1])
        {
        case i32t: poValue->Set_i32Value(0); break;
        case f32t: poValue->Set_f32Value(0.0f); break;
        case szt: poValue->Set_szValue("0"); break;
        // Untyped values, such as the five of Debug, stay empty.
        default: poValue->Reset(); break;
        }
    }
}

void Gui_fnBuildNumberTemplate(int _iEvent, Net_CMessage& _roTemplate)
{
    _roTemplate.m_fn_vSetArgCount(static_cast<unsigned>(g_aoEvents[_iEvent].m_iNumArgs));
    _roTemplate.m_fn_poGetArg(0)->Set_i32Value(_iEvent);
}
