// What network connections and script timers post their events to: a GUI component, seen
// from below. The component delivers the message at once to the script function that its
// mounted interfaces bind to the message's name.
#pragma once

class Net_CMessage;

class Net_CMessageReceiver
{
public:
    Net_CMessageReceiver() = default;
    // Tells every watcher that the receiver is gone, so nothing posts to it any more.
    virtual ~Net_CMessageReceiver();
    Net_CMessageReceiver(const Net_CMessageReceiver&) = delete;
    Net_CMessageReceiver& operator=(const Net_CMessageReceiver&) = delete;

    // Delivers a message whose argument 0 is its name and which carries _iNumValues values
    // after it. The message stays the caller's: it may be reused or destroyed right after.
    virtual void m_fn_vPostMessage(Net_CMessage* _poMessage, int _iNumValues) = 0;

    // Whatever keeps receivers to post to later (the network manager's connections) watches
    // them, and forgets a receiver when it is destroyed.
    using tdfnForget = void (*)(void* _pWatcher, Net_CMessageReceiver* _poReceiver);
    static void s_fn_vWatch(void* _pWatcher, tdfnForget _pfnForget);
    static void s_fn_vUnwatch(void* _pWatcher);
};
