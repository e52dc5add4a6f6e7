// The peers' gate: the roles of a network game checked before any handler runs.
#include "core/net/PeerGate.h"

#include "core/value/NetMessage.h"

#include <cmath>
#include <string_view>

// Keeps a role and a table of message names with the side that sends each, and judges every remote
// message against both. Judging goes in stages: no role passes at once, an undeclared name is
// ignored, the role then decides which sides and peer states are let through, and the argument
// values come last. Role and declarations must be in place first: with a role but an empty table,
// every message is ignored.
void Net_CPeerGate::m_fn_vSetRole(int _iRole)
{
    m_eRole = _iRole == Net_eRole_Host || _iRole == Net_eRole_Player ? static_cast<Net_ERole>(_iRole) : Net_eRole_None;
}

bool Net_CPeerGate::m_fn_bDeclare(const std::string& _strName, int _iSide)
{
    // The three sides are consecutive, 1 to 3, so this range test refuses 0 and 4 and the cast
    // below always gives a real side.
    if (_strName.empty() || _iSide < Net_eSide_Host || _iSide > Net_eSide_Login)
        return false;
    // Declaring a name again replaces its side.
    m_oSides[_strName] = static_cast<Net_EMessageSide>(_iSide);
    return true;
}

void Net_CPeerGate::m_fn_vClear()
{
    m_eRole = Net_eRole_None;
    m_oSides.clear();
}

Net_CPeerGate::EVerdict Net_CPeerGate::m_fn_eJudge(const char* _szName, const Net_CMessage& _roMessage,
                                                   bool _bAccepted, Net_EPeerState _eState, std::string& _rstrWhy) const
{
    if (m_eRole == Net_eRole_None)
        return eVerdict_Pass;
    // A null name is looked up as the empty one, which m_fn_bDeclare refuses to store, so it ends
    // as an unknown message.
    const auto itSide = m_oSides.find(std::string_view(_szName != nullptr ? _szName : ""));
    if (itSide == m_oSides.end())
    {
        _rstrWhy = "sent a message this game does not have";
        return eVerdict_Ignore;
    }
    const Net_EMessageSide eSide = itSide->second;
    if (m_eRole == Net_eRole_Host)
    {
        // A host's own connections to others carry nothing of the game.
        if (!_bAccepted)
        {
            _rstrWhy = "is no player of this host";
            return eVerdict_Ignore;
        }
        if (eSide == Net_eSide_Host)
        {
            _rstrWhy = "sent a message only a host sends";
            return eVerdict_Close;
        }
        // A login falls through here in any state of the accepted peer.
        if (eSide == Net_eSide_Player && _eState != Net_ePeer_Player)
        {
            _rstrWhy = "sent a request before its login was accepted";
            return eVerdict_Ignore;
        }
    }
    else
    {
        if (eSide != Net_eSide_Host)
        {
            _rstrWhy = "sent a message only a player sends";
            return eVerdict_Ignore;
        }
        if (_bAccepted || _eState != Net_ePeer_Host)
        {
            _rstrWhy = "sent a host's message but is not this player's host";
            return eVerdict_Ignore;
        }
    }
    for (int i = 1; i < _roMessage.m_fn_uiGetArgCount(); ++i)
    {
        const Net_CArgument& roValue = *_roMessage.m_fn_poGetArgConst(i);
        // The type is tested first, so m_f32Value is read only from a float; NaN and both
        // infinities are refused.
        if (roValue.GetType() == f32t && !std::isfinite(roValue.m_f32Value))
        {
            _rstrWhy = "sent a number that is not finite";
            return eVerdict_Ignore;
        }
        if (roValue.GetType() != f32t && roValue.GetType() != i32t && roValue.GetType() != szt)
        {
            _rstrWhy = "sent a value that is no number and no text";
            return eVerdict_Ignore;
        }
    }
    return eVerdict_Pass;
}
