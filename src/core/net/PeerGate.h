// Net_CPeerGate, what a program lets its peers say before any handler runs. A network game
// tells it the program's role (host or player) and which side sends each of its messages; each
// connection says what its peer is to the program (a stranger, a player who has logged in, the
// program's host). A message a remote peer may not send in that state is ignored or, when only
// a host may send it and a player did, its connection is closed. Without a role every message
// passes, as it does between programs that are no network game.
#pragma once

#include <map>
#include <string>

class Net_CMessage;

enum Net_ERole
{
    Net_eRole_None = 0,
    Net_eRole_Host = 1,
    Net_eRole_Player = 2,
};

// Who sends a message.
enum Net_EMessageSide
{
    // Only a host: the database's copy and changes, refusals, the host's state.
    Net_eSide_Host = 1,
    // Only a player who has logged in: his requests.
    Net_eSide_Player = 2,
    // A player's first word, the only one a stranger may say.
    Net_eSide_Login = 3,
};

// What the peer of one connection is to the program.
enum Net_EPeerState
{
    Net_ePeer_Stranger = 0,
    Net_ePeer_Player = 1,
    Net_ePeer_Host = 2,
};

class Net_CPeerGate
{
public:
    enum EVerdict
    {
        eVerdict_Pass,
        // Not handled; the connection stays.
        eVerdict_Ignore,
        // Not handled, and the connection is closed.
        eVerdict_Close,
    };

    // A role other than host or player is none.
    void m_fn_vSetRole(int _iRole);
    Net_ERole m_fn_eGetRole() const { return m_eRole; }
    // False (nothing declared) for an empty name or a side that is none of the three.
    bool m_fn_bDeclare(const std::string& _strName, int _iSide);
    // No role and no message any more.
    void m_fn_vClear();

    // What becomes of a message (named _szName) a remote peer sent, the connection being one a server accepted
    // (its peer came to this program) or one this program made; why in _rstrWhy when it does
    // not pass. Its name must be declared, its floats finite and its values no script objects;
    // the handler's own types are checked where it is found (Net_CMessageReceiver).
    EVerdict m_fn_eJudge(const char* _szName, const Net_CMessage& _roMessage, bool _bAccepted, Net_EPeerState _eState,
                         std::string& _rstrWhy) const;

private:
    Net_ERole m_eRole = Net_eRole_None;
    std::map<std::string, Net_EMessageSide, std::less<>> m_oSides;
};
