// VM_CStandardLibrary: the scripts' general-purpose natives: conversions, texts, time and money
// formats, maths, bits and colours, the run log, the clipboard, native arrays, object type
// names and a few switches. The host makes one at start-up, before the other libraries.
#pragma once

#include "script/lib/NativeSupport.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

class CRandomUnique;
class VM_CParser;

class VM_CStandardLibrary
{
public:
    // Keeps the parser and links every native to it, with the library as their context. A
    // null parser links nothing (the natives can still be called through their table).
    explicit VM_CStandardLibrary(VM_CParser* _poParser);
    ~VM_CStandardLibrary();

    VM_CStandardLibrary(const VM_CStandardLibrary&) = delete;
    VM_CStandardLibrary& operator=(const VM_CStandardLibrary&) = delete;

    VM_CParser* m_fn_poGetParser() const { return m_poParser; }
    // The generator of "rand", made at its first use and seeded with the time in seconds.
    CRandomUnique& m_fn_roGetRandom();

    // Every native in registration order.
    static std::span<const VM_SNative> s_fn_aoGetNatives();

private:
    VM_CParser* m_poParser;
    std::unique_ptr<CRandomUnique> m_poRandom;
};

// The script texts of the time and money formats, shared with whoever shows the same values.
// Hours, minutes and seconds, the seconds rounded ("1h00'00\"", "4'05''", "59''").
std::string VM_fnGetHMS(float _fSeconds);
// The same with the seconds truncated.
std::string VM_fnGetLowerHMS(float _fSeconds);
// With hundredths ("1h00'00\"25", "4'05''50", "59''99").
std::string VM_fnGetHMSCent(float _fSeconds);
// The amount rounded, in groups of three digits split by blanks ("1 234 567", " 123", "  0").
std::string VM_fnGetMonetary(float _fAmount);
// A "." before each group of three characters from the end ("1.234.567").
std::string VM_fnAddThousandPoint(std::string_view _oText);
