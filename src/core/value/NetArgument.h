// Net_CArgument, the tagged value that crosses every boundary of the program: the script
// machine's stack and heap, the arguments and result of every native, and the arguments of
// network and timer messages. Strings live in the program-wide pool (StringPool.h).
#pragma once

#include "core/value/StringPool.h"

#include <cstdint>
#include <string>
#include <string_view>

// The type code of an argument. The numbers are stored in compiled scripts and on the wire.
enum Net_EArgumentType : std::uint8_t
{
    eNoType = 0,   // no value yet
    szt = 1,       // text: the cell holds a slot of the string pool
    i32t = 2,      // signed 32-bit integer
    f32t = 3,      // 32-bit float
    pointert = 4,  // pointer, with a kind and a number (the script machine's references)
    dynamict = 5,  // a script object, or null
    debugtype = 7, // the string-table index of a script object's type name
};

// The kind of an argument that no pointer value has set.
constexpr std::uint8_t NET_POINTER_KIND_NONE = 0xFF;

// Truncates toward zero as the script machine does; NaN gives 0 and values outside the 32-bit
// range saturate, where a plain cast would be undefined.
std::int32_t Net_fnTruncateToI32(float _fValue);

// A value of 16 bytes: a pointer-sized cell and the type word (type, kind, info). Only the
// type word and the cell's 32-bit views travel to files and peers, field by field.
//
// The fields are public for the script machine's raw operations (which work on the 32-bit
// cell and keep the type byte). Whoever writes m_eType directly keeps the pool's invariant:
// a string argument owns its slot, so a string is released (Reset) before its type changes.
class Net_CArgument
{
public:
    // Inline: script objects and arrays are made of thousands of them.
    Net_CArgument() : m_pValue(nullptr), m_eType(eNoType), m_ucPointerKind(NET_POINTER_KIND_NONE), m_usPointerInfo(0) {}
    // A copy: a string gets a slot of its own, as with operator=.
    Net_CArgument(const Net_CArgument& _roSource);
    // A string gives its slot back; nothing else is cleared.
    ~Net_CArgument()
    {
        if (m_eType == szt)
            m_fn_vGiveSlotBack();
    }
    // Resets the target first; a string gets a slot of its own holding a copy of the text;
    // a debug value is not copied and leaves the target untyped.
    Net_CArgument& operator=(const Net_CArgument& _roSource);

    // A string gives its slot back, then the value is as new: cell 0, eNoType, kind 0xFF,
    // info 0. Inline: every pop of the script machine's stack may release a string.
    void Reset()
    {
        if (m_eType == szt)
            Net_CStringPool::s_fn_roGet().m_fn_vRelease(m_i32Value);
        m_pValue = nullptr;
        m_eType = eNoType;
        m_ucPointerKind = NET_POINTER_KIND_NONE;
        m_usPointerInfo = 0;
    }

    Net_EArgumentType GetType() const { return m_eType; }
    // The slot count of a script array, kept in the info word of its first slot.
    std::uint16_t Get_LocalSize() const { return m_usPointerInfo; }

    // Reading as another type is reported ("wrong type ?") and converted where it can be.
    std::int32_t Get_i32Value() const;
    float Get_f32Value() const;
    // Turns an untyped argument into the empty string. The text stays valid until this
    // argument's text changes or the argument is released.
    const char* Get_szValue();
    // The same with its length, without a scan for its end.
    std::string_view m_fn_oGetText();
    void* Get_dynamicValue() const;
    void* Get_pointerValue() const;
    // A number kept in a pointer value (a code address, a frame index): the cell's 32 bits.
    std::int32_t Get_pointerIndex() const;
    std::int32_t Get_debugValue() const;

    // The setters expect an untyped argument or one of their own type: a type change is
    // reported ("type change ?") and the value stored all the same.
    std::int32_t Set_i32Value(std::int32_t _iValue);
    void Set_f32Value(float _fValue);
    // A null text stores "". The text may point into the pool (another argument's text).
    void Set_szValue(const char* _szText);
    // The text is cut at its first zero byte, as a C text would be; it may point into the
    // pool, into this argument's own text too. Written straight into the pool's slot.
    void Set_szValue(std::string_view _oText);
    // Appends to the text in place; an argument that holds no text is given "" first, as
    // Set_szValue would. _oText may be any argument's text, this one's too.
    void m_fn_vAppendText(std::string_view _oText);
    void m_fn_vSetDynamic(void* _pObject);
    void Set_pointerValue(void* _pValue, std::uint8_t _ucKind, std::uint16_t _usInfo);
    // A pointer value that holds a number (a code address, a frame index) in place of an
    // address.
    void Set_pointerIndex(std::int32_t _iValue, std::uint8_t _ucKind, std::uint16_t _usInfo);
    void Set_debugValue(std::int32_t _iStringIndex);
    // i32t stores _fValue truncated toward zero, f32t stores it; any other code stores
    // nothing (the compiler's initial values of global variables).
    void m_fn_vSetNumber(int _iType, float _fValue);

    union
    {
        std::int32_t m_i32Value;
        float m_f32Value;
        void* m_pValue;
        Net_CArgument* m_doArgs; // a script object: the first slot of its array
    };
    Net_EArgumentType m_eType;
    std::uint8_t m_ucPointerKind;
    std::uint16_t m_usPointerInfo;

private:
    // Whether the cell names a slot of the pool; reports when it does not.
    bool m_fn_bCheckSlot() const;
    // Set_szValue of a text that holds no zero byte.
    void m_fn_vSetText(std::string_view _oText);
    // A string argument's text without turning anything into a string ("" for a bad slot);
    // its data is a C text.
    std::string_view m_fn_oPeekText() const;
    // A string gives its slot back before a setter of another type overwrites it.
    void m_fn_vReleaseString();
    // The destructor's release of a string's slot.
    void m_fn_vGiveSlotBack();
};

static_assert(sizeof(Net_CArgument) == 16, "a tagged value is a pointer-sized cell and a 32-bit type word");
static_assert(sizeof(void*) == 8, "the cell holds a 64-bit pointer");

// New arguments holding a value: what hosts build the argument lists of script calls with.
Net_CArgument Net_fnInt(std::int32_t _iValue);
Net_CArgument Net_fnFloat(float _fValue);
Net_CArgument Net_fnText(const char* _szText);
Net_CArgument Net_fnText(const std::string& _strText);

// Destroys an array made with new[] (elements from the last to the first, string slots back
// to the pool) and nulls the pointer; a null pointer stays null.
void fn_vDestroyNetArgumentArray(Net_CArgument*& _rpoArray);

// Scripts name objects (connections, messages, components) by positive handles, never by
// address; 0 is none. A handle travels in a script value as a dynamic value whose cell holds
// the number, and comes back through Get_i32Value whether the script kept it as a dynamic
// value or an integer.
void Net_fnSetHandleValue(Net_CArgument* _poValue, std::int32_t _iHandle);
std::int32_t Net_fnGetHandleValue(const Net_CArgument& _roValue);
