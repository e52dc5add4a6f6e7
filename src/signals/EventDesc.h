// Named events: a signal published under a name, so that a text (a console command, a script)
// can find it and fire it. A descriptor holds the name, the type name of the answer and of five
// arguments ("UNUSABLE" for one the signal does not take) and answers Reg_FindEvent for its
// name. A registry maps each name to the function that makes its descriptor.
//
// The framework publishes one: "EndGame", whose firing makes the time manager end the loop.
#pragma once

#include "core/signal/EventDeclare.h"
#include "core/signal/Slot.h"

#include <string>

class Reg_CBase;

// The type name of an argument a signal does not take.
inline constexpr const char* REG_UNUSABLE = "UNUSABLE";

// Finds a named signal: (name) → the signal, or null when no descriptor has that name. Its
// handlers are the descriptors; the first that knows the name ends the search.
REG_DECLARE_EVENT(Reg_FindEvent, Reg_CBase*(const char*));

// A descriptor of a signal without arguments (the only kind published).
class Reg_CEventDesc
{
public:
    using tdfnGetEvent = Reg_CEvent<int()>* (*)();

    // Connects the descriptor to Reg_FindEvent.
    Reg_CEventDesc(const char* _szName, const char* _szResultType, tdfnGetEvent _pfnGetEvent);
    ~Reg_CEventDesc() = default;
    Reg_CEventDesc(const Reg_CEventDesc&) = delete;
    Reg_CEventDesc& operator=(const Reg_CEventDesc&) = delete;

    const std::string& m_fn_strGetName() const { return m_strName; }
    const std::string& m_fn_strGetResultType() const { return m_strResultType; }
    // The type name of argument 0 to 4: REG_UNUSABLE for each ("" beyond).
    const char* m_fn_szGetArgumentType(int _iArgument) const;
    // The text of an argument: the descriptor keeps none.
    const char* m_fn_szGetArgument(int _iArgument) const;

    // The signal when _szName is this descriptor's name, else null (its answer to Reg_FindEvent).
    Reg_CBase* m_fn_poFind(const char* _szName);
    // Fires the signal under its lock; the answer as decimal text, "" for a "void" signal.
    // The texts of the arguments are not read: the signal takes none.
    std::string m_fn_strFire(const char* const* _aszArguments = nullptr);

private:
    std::string m_strName;
    std::string m_strResultType;
    tdfnGetEvent m_pfnGetEvent;
    Reg_CSlot<Reg_CBase*(const char*)> m_oFindSlot;
};

// The registry: a name and the function that makes its descriptor. Registering a name twice
// keeps the first function. Reg_fnCreateEventDesc makes a new descriptor (the caller owns it),
// or null for an unknown name.
using Reg_tdfnCreateEventDesc = Reg_CEventDesc* (*)();
void Reg_fnRegisterEventDesc(const char* _szName, Reg_tdfnCreateEventDesc _pfnCreate);
Reg_CEventDesc* Reg_fnCreateEventDesc(const char* _szName);
