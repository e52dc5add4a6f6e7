// Named events, their registry, and the descriptor of "EndGame".
#include "signals/EventDesc.h"

#include "core/signal/Event.h"
#include "signals/FrameworkSignals.h"

#include <map>

// Makes events reachable by name in two ways: a living Reg_CEventDesc answers Reg_FindEvent
// through its slot, and a registry maps names to functions that create descriptors. "EndGame"
// enters both during static initialisation. The event and the registry are function-local statics,
// so they are built on first use, whatever the order in which files are initialised.
Reg_CEvent<Reg_CBase*(const char*)>* Reg_FindEvent()
{
    static Reg_CEvent<Reg_CBase*(const char*)> s_oEvent(&Reg_fnCombineUntilNonZero<Reg_CBase*>);
    return &s_oEvent;
}

Reg_CEventDesc::Reg_CEventDesc(const char* _szName, const char* _szResultType, tdfnGetEvent _pfnGetEvent)
    : m_strName(_szName), m_strResultType(_szResultType), m_pfnGetEvent(_pfnGetEvent)
{
    // The slot calls back into this object, so the descriptor must stay at its address while
    // connected.
    m_oFindSlot.m_fn_vSetDelegate(this, &Reg_CEventDesc::m_fn_poFind);
    Reg_fnConnect(Reg_FindEvent(), &m_oFindSlot);
}

const char* Reg_CEventDesc::m_fn_szGetArgumentType(int _iArgument) const
{
    return _iArgument >= 0 && _iArgument < 5 ? REG_UNUSABLE : "";
}

const char* Reg_CEventDesc::m_fn_szGetArgument(int) const
{
    return "";
}

Reg_CBase* Reg_CEventDesc::m_fn_poFind(const char* _szName)
{
    // Null means the name belongs to another descriptor; the match is exact, letter case included.
    if (_szName == nullptr || m_strName != _szName)
        return nullptr;
    return m_pfnGetEvent();
}

std::string Reg_CEventDesc::m_fn_strFire(const char* const*)
{
    // The arguments are ignored, and the answer is dropped for a "void" event.
    const int iAnswer = RegFire0(m_pfnGetEvent());
    return m_strResultType == "void" ? std::string() : std::to_string(iAnswer);
}

namespace {

std::map<std::string, Reg_tdfnCreateEventDesc>& fnRegistry()
{
    static std::map<std::string, Reg_tdfnCreateEventDesc> s_oRegistry;
    return s_oRegistry;
}

Reg_CEventDesc* fnCreateEndGameDesc()
{
    // The caller owns the new descriptor, which also connects itself to Reg_FindEvent.
    return new Reg_CEventDesc("EndGame", "void", &EndGame);
}

// At start-up: "EndGame" enters the registry and its descriptor answers Reg_FindEvent.
struct SEndGamePublisher
{
    SEndGamePublisher() { Reg_fnRegisterEventDesc("EndGame", &fnCreateEndGameDesc); }
} g_oEndGamePublisher;
Reg_CEventDesc g_oEndGameDesc("EndGame", "void", &EndGame);

} // namespace

void Reg_fnRegisterEventDesc(const char* _szName, Reg_tdfnCreateEventDesc _pfnCreate)
{
    if (VZ_CHECK(_szName != nullptr && _pfnCreate != nullptr, "Reg : registering a null event descriptor"))
        fnRegistry().emplace(_szName, _pfnCreate);
}

Reg_CEventDesc* Reg_fnCreateEventDesc(const char* _szName)
{
    if (_szName == nullptr)
        return nullptr;
    const auto itFound = fnRegistry().find(_szName);
    return itFound != fnRegistry().end() ? itFound->second() : nullptr;
}
