// What network connections and script timers post their events to: a GUI component, seen
// from below. The component delivers the message at once to the script function that its
// mounted interfaces bind to the message's name.
#pragma once

#include <array>
#include <cstring>
#include <string>

class Net_CMessage;

// The events the program posts to its components itself: a connection's "Connect",
// "Disconnect" and "Progress", a script timer's "Timer". A component runs their handlers on
// the program's word only, so no message from a peer may arrive under one of these names.
constexpr const char* NET_EVENT_CONNECT = "Connect";
constexpr const char* NET_EVENT_DISCONNECT = "Disconnect";
constexpr const char* NET_EVENT_PROGRESS = "Progress";
constexpr const char* NET_EVENT_TIMER = "Timer";
constexpr const char* NET_PROGRAM_EVENTS[] = {NET_EVENT_CONNECT, NET_EVENT_DISCONNECT, NET_EVENT_PROGRESS, NET_EVENT_TIMER};
// Their first letters, marked in a table of the 256 byte values.
constexpr std::array<bool, 256> NET_PROGRAM_EVENT_INITIALS = [] {
    std::array<bool, 256> abInitials{};
    for (const char* szEvent : NET_PROGRAM_EVENTS)
        abInitials[static_cast<unsigned char>(szEvent[0])] = true;
    return abInitials;
}();

// Whether a message of that name would pass for the program's own event. Every received
// message is asked: one look-up of its first letter settles most names.
inline bool Net_fnIsProgramEvent(const char* _szName)
{
    if (_szName == nullptr || !NET_PROGRAM_EVENT_INITIALS[static_cast<unsigned char>(_szName[0])])
        return false;
    for (const char* szEvent : NET_PROGRAM_EVENTS)
        if (std::strcmp(_szName, szEvent) == 0)
            return true;
    return false;
}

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
    // Whether the values of a message from a remote peer are those the receiver's handler of
    // that name declares (why in _rstrWhy when not). A receiver that declares nothing takes
    // whatever comes.
    virtual bool m_fn_bTakesValues(Net_CMessage* /*_poMessage*/, std::string& /*_rstrWhy*/) { return true; }

    // Whatever keeps receivers to post to later (the network manager's connections) watches
    // them, and forgets a receiver when it is destroyed.
    using tdfnForget = void (*)(void* _pWatcher, Net_CMessageReceiver* _poReceiver);
    static void s_fn_vWatch(void* _pWatcher, tdfnForget _pfnForget);
    static void s_fn_vUnwatch(void* _pWatcher);

protected:
    // Tells every watcher to forget this receiver, as its destruction does: a receiver that is
    // recycled (a pooled GUI component) is a new one to them.
    void m_fn_vForgetWatchers();
};
