// Net_CMessage: a named message of up to 32 tagged values, the first being its name. It carries
// network traffic, the events handed to GUI components and the arguments of script calls, and
// it reads and writes the wire form: a 16-bit total length, then a type byte and a value per
// argument.
#pragma once

#include "core/value/NetArgument.h"

#include <cstdint>

constexpr unsigned NET_MAX_ARGS = 32;
// A message must stay below this many bytes to travel.
constexpr unsigned NET_MSGSIZEMAX = 0x4000;

class Net_CMessage
{
public:
    Net_CMessage() = default;

    // The argument at _iIndex (0..31); any other index is reported and yields argument 31.
    Net_CArgument* m_fn_poGetArg(int _iIndex);
    const Net_CArgument* m_fn_poGetArgConst(int _iIndex) const;

    std::uint8_t m_fn_uiGetArgCount() const { return m_uiArgCount; }
    // A count of 32 or more is reported; the count kept is at most 32. Arguments beyond the
    // count keep what they held.
    void m_fn_vSetArgCount(unsigned _uiCount);

    // Append one argument through its setter (which reports a type change when the position
    // held another type since the message was last built). A full message drops the value
    // after the report.
    void m_fn_vAddInt(std::int32_t _iValue);
    void m_fn_vAddFloat(float _fValue);
    void m_fn_vAddString(const char* _szText);

    // Writes the wire form into _pucBuffer and returns its length; 0 (and a length word of 0
    // when the buffer has room for it) when an argument has no wire form or the message does
    // not fit: a message always needs one spare byte.
    int m_fn_iWrite(std::uint8_t* _pucBuffer, unsigned _uiSize);
    // Replaces the arguments and the count by those of the _uiSize bytes of a wire form.
    // False when the bytes are not one well-formed message; nothing outside them is read, and
    // the arguments read before the fault stay, with the count that matches them.
    bool m_fn_bRead(const std::uint8_t* _pucBytes, unsigned _uiSize);
    // The name of a message in its wire form, taken from the bytes themselves: only for bytes
    // that m_fn_bRead took and whose first argument is a string. It stands after the length
    // word, the string's type byte and its length word, and the read checked that it ends
    // with a zero.
    static const char* s_fn_szGetWireName(const std::uint8_t* _pucBytes)
    {
        return reinterpret_cast<const char*>(_pucBytes + 2 + 1 + 2);
    }

private:
    // _iIndex when it names an argument, else 31 after the report.
    static int s_fn_iCheckIndex(int _iIndex);
    // The name for log lines: argument 0 when it is a string, else "".
    const char* m_fn_szGetName();
    // Raises the count by one; false (after the report) when the message is full.
    bool m_fn_bAppend();

    Net_CArgument m_aoArgs[NET_MAX_ARGS];
    std::uint8_t m_uiArgCount = 0;
};
