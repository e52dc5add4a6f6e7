// Gui_CMessageHandler: what a GUI component mounts to answer its messages. The component knows
// nothing of what runs behind a handler (the script interfaces of src/natives/gui are the
// handlers the game mounts); it only asks each, newest first, whether it answers a name.
#pragma once

class Net_CArgument;

class Gui_CMessageHandler
{
public:
    enum EAnswer
    {
        eAnswer_NotMine = 0, // nothing of this handler answers to the name: ask the next one
        eAnswer_Handled = 1, // the handler ran what answers to it
        eAnswer_Refused = 2, // it answers to the name but refused the values (reported)
    };

    virtual ~Gui_CMessageHandler() = default;

    // Runs what answers to the message _szName with its _iNumValues values (_aoValues, null
    // without values). After eAnswer_Handled the component and this handler may be gone: what
    // ran may have destroyed the component, so the caller touches neither.
    virtual EAnswer m_fn_eHandle(const char* _szName, const Net_CArgument* _aoValues, int _iNumValues) = 0;
};
