// What network connections and script timers post their events to: a GUI component, seen
// from below. The component delivers the message at once to the script function that its
// mounted interfaces bind to the message's name.
#pragma once

class Net_CMessage;

class Net_CMessageReceiver
{
public:
    virtual ~Net_CMessageReceiver() = default;

    // Delivers a message whose argument 0 is its name and which carries _iNumValues values
    // after it. The message stays the caller's: it may be reused or destroyed right after.
    virtual void m_fn_vPostMessage(Net_CMessage* _poMessage, int _iNumValues) = 0;
};
