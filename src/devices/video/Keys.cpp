// The key table and what is read from it.
#include "devices/video/Keys.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// By keyboard usage: the keys of a US keyboard, the numeric keypad with Num Lock on.
// The names are ours, at most 31 characters.
constexpr Plat_SKey g_aoKeys[] = {
    {4, 0x41, 0x41, 0x1E, false, "A"},
    {5, 0x42, 0x42, 0x30, false, "B"},
    {6, 0x43, 0x43, 0x2E, false, "C"},
    {7, 0x44, 0x44, 0x20, false, "D"},
    {8, 0x45, 0x45, 0x12, false, "E"},
    {9, 0x46, 0x46, 0x21, false, "F"},
    {10, 0x47, 0x47, 0x22, false, "G"},
    {11, 0x48, 0x48, 0x23, false, "H"},
    {12, 0x49, 0x49, 0x17, false, "I"},
    {13, 0x4A, 0x4A, 0x24, false, "J"},
    {14, 0x4B, 0x4B, 0x25, false, "K"},
    {15, 0x4C, 0x4C, 0x26, false, "L"},
    {16, 0x4D, 0x4D, 0x32, false, "M"},
    {17, 0x4E, 0x4E, 0x31, false, "N"},
    {18, 0x4F, 0x4F, 0x18, false, "O"},
    {19, 0x50, 0x50, 0x19, false, "P"},
    {20, 0x51, 0x51, 0x10, false, "Q"},
    {21, 0x52, 0x52, 0x13, false, "R"},
    {22, 0x53, 0x53, 0x1F, false, "S"},
    {23, 0x54, 0x54, 0x14, false, "T"},
    {24, 0x55, 0x55, 0x16, false, "U"},
    {25, 0x56, 0x56, 0x2F, false, "V"},
    {26, 0x57, 0x57, 0x11, false, "W"},
    {27, 0x58, 0x58, 0x2D, false, "X"},
    {28, 0x59, 0x59, 0x15, false, "Y"},
    {29, 0x5A, 0x5A, 0x2C, false, "Z"},
    {30, 0x31, 0x31, 0x02, false, "1"},
    {31, 0x32, 0x32, 0x03, false, "2"},
    {32, 0x33, 0x33, 0x04, false, "3"},
    {33, 0x34, 0x34, 0x05, false, "4"},
    {34, 0x35, 0x35, 0x06, false, "5"},
    {35, 0x36, 0x36, 0x07, false, "6"},
    {36, 0x37, 0x37, 0x08, false, "7"},
    {37, 0x38, 0x38, 0x09, false, "8"},
    {38, 0x39, 0x39, 0x0A, false, "9"},
    {39, 0x30, 0x30, 0x0B, false, "0"},
    {40, Plat_eVK_Return, Plat_eVK_Return, 0x1C, false, "Enter"},
    {41, Plat_eVK_Escape, Plat_eVK_Escape, 0x01, false, "Esc"},
    {42, Plat_eVK_Back, Plat_eVK_Back, 0x0E, false, "Backspace"},
    {43, Plat_eVK_Tab, Plat_eVK_Tab, 0x0F, false, "Tab"},
    {44, Plat_eVK_Space, Plat_eVK_Space, 0x39, false, "Space"},
    {45, Plat_eVK_OemMinus, Plat_eVK_OemMinus, 0x0C, false, "-"},
    {46, Plat_eVK_OemPlus, Plat_eVK_OemPlus, 0x0D, false, "="},
    {47, Plat_eVK_Oem4, Plat_eVK_Oem4, 0x1A, false, "["},
    {48, Plat_eVK_Oem6, Plat_eVK_Oem6, 0x1B, false, "]"},
    {49, Plat_eVK_Oem5, Plat_eVK_Oem5, 0x2B, false, "\\"},
    {51, Plat_eVK_Oem1, Plat_eVK_Oem1, 0x27, false, ";"},
    {52, Plat_eVK_Oem7, Plat_eVK_Oem7, 0x28, false, "'"},
    {53, Plat_eVK_Oem3, Plat_eVK_Oem3, 0x29, false, "`"},
    {54, Plat_eVK_OemComma, Plat_eVK_OemComma, 0x33, false, ","},
    {55, Plat_eVK_OemPeriod, Plat_eVK_OemPeriod, 0x34, false, "."},
    {56, Plat_eVK_Oem2, Plat_eVK_Oem2, 0x35, false, "/"},
    {57, Plat_eVK_Capital, Plat_eVK_Capital, 0x3A, false, "Caps Lock"},
    {58, Plat_eVK_F1, Plat_eVK_F1, 0x3B, false, "F1"},
    {59, Plat_eVK_F1 + 1, Plat_eVK_F1 + 1, 0x3C, false, "F2"},
    {60, Plat_eVK_F1 + 2, Plat_eVK_F1 + 2, 0x3D, false, "F3"},
    {61, Plat_eVK_F1 + 3, Plat_eVK_F1 + 3, 0x3E, false, "F4"},
    {62, Plat_eVK_F1 + 4, Plat_eVK_F1 + 4, 0x3F, false, "F5"},
    {63, Plat_eVK_F1 + 5, Plat_eVK_F1 + 5, 0x40, false, "F6"},
    {64, Plat_eVK_F1 + 6, Plat_eVK_F1 + 6, 0x41, false, "F7"},
    {65, Plat_eVK_F1 + 7, Plat_eVK_F1 + 7, 0x42, false, "F8"},
    {66, Plat_eVK_F1 + 8, Plat_eVK_F1 + 8, 0x43, false, "F9"},
    {67, Plat_eVK_F1 + 9, Plat_eVK_F1 + 9, 0x44, false, "F10"},
    {68, Plat_eVK_F1 + 10, Plat_eVK_F1 + 10, 0x57, false, "F11"},
    {69, Plat_eVK_F1 + 11, Plat_eVK_F1 + 11, 0x58, false, "F12"},
    {70, Plat_eVK_Snapshot, Plat_eVK_Snapshot, 0x37, true, "Prnt Scrn"},
    {71, Plat_eVK_Scroll, Plat_eVK_Scroll, 0x46, false, "Scroll Lock"},
    {72, Plat_eVK_Pause, Plat_eVK_Pause, 0x45, false, "Pause"},
    {73, Plat_eVK_Insert, Plat_eVK_Insert, 0x52, true, "Insert"},
    {74, Plat_eVK_Home, Plat_eVK_Home, 0x47, true, "Home"},
    {75, Plat_eVK_Prior, Plat_eVK_Prior, 0x49, true, "Page Up"},
    {76, Plat_eVK_Delete, Plat_eVK_Delete, 0x53, true, "Delete"},
    {77, Plat_eVK_End, Plat_eVK_End, 0x4F, true, "End"},
    {78, Plat_eVK_Next, Plat_eVK_Next, 0x51, true, "Page Down"},
    {79, Plat_eVK_Right, Plat_eVK_Right, 0x4D, true, "Right"},
    {80, Plat_eVK_Left, Plat_eVK_Left, 0x4B, true, "Left"},
    {81, Plat_eVK_Down, Plat_eVK_Down, 0x50, true, "Down"},
    {82, Plat_eVK_Up, Plat_eVK_Up, 0x48, true, "Up"},
    {83, Plat_eVK_NumLock, Plat_eVK_NumLock, 0x45, true, "Num Lock"},
    {84, Plat_eVK_Divide, Plat_eVK_Divide, 0x35, true, "Num /"},
    {85, Plat_eVK_Multiply, Plat_eVK_Multiply, 0x37, false, "Num *"},
    {86, Plat_eVK_Subtract, Plat_eVK_Subtract, 0x4A, false, "Num -"},
    {87, Plat_eVK_Add, Plat_eVK_Add, 0x4E, false, "Num +"},
    {88, Plat_eVK_Return, Plat_eVK_Return, 0x1C, true, "Num Enter"},
    {89, Plat_eVK_Numpad0 + 1, Plat_eVK_Numpad0 + 1, 0x4F, false, "Num 1"},
    {90, Plat_eVK_Numpad0 + 2, Plat_eVK_Numpad0 + 2, 0x50, false, "Num 2"},
    {91, Plat_eVK_Numpad0 + 3, Plat_eVK_Numpad0 + 3, 0x51, false, "Num 3"},
    {92, Plat_eVK_Numpad0 + 4, Plat_eVK_Numpad0 + 4, 0x4B, false, "Num 4"},
    {93, Plat_eVK_Numpad0 + 5, Plat_eVK_Numpad0 + 5, 0x4C, false, "Num 5"},
    {94, Plat_eVK_Numpad0 + 6, Plat_eVK_Numpad0 + 6, 0x4D, false, "Num 6"},
    {95, Plat_eVK_Numpad0 + 7, Plat_eVK_Numpad0 + 7, 0x47, false, "Num 7"},
    {96, Plat_eVK_Numpad0 + 8, Plat_eVK_Numpad0 + 8, 0x48, false, "Num 8"},
    {97, Plat_eVK_Numpad0 + 9, Plat_eVK_Numpad0 + 9, 0x49, false, "Num 9"},
    {98, Plat_eVK_Numpad0, Plat_eVK_Numpad0, 0x52, false, "Num 0"},
    {99, Plat_eVK_Decimal, Plat_eVK_Decimal, 0x53, false, "Num Del"},
    {100, Plat_eVK_Oem102, Plat_eVK_Oem102, 0x56, false, "\\"},
    {101, Plat_eVK_Apps, Plat_eVK_Apps, 0x5D, true, "Application"},
    {224, Plat_eVK_Control, Plat_eVK_LControl, 0x1D, false, "Ctrl"},
    {225, Plat_eVK_Shift, Plat_eVK_LShift, 0x2A, false, "Shift"},
    {226, Plat_eVK_Menu, Plat_eVK_LMenu, 0x38, false, "Alt"},
    {227, Plat_eVK_LWin, Plat_eVK_LWin, 0x5B, true, "Left Windows"},
    {228, Plat_eVK_Control, Plat_eVK_RControl, 0x1D, true, "Right Ctrl"},
    {229, Plat_eVK_Shift, Plat_eVK_RShift, 0x36, false, "Right Shift"},
    {230, Plat_eVK_Menu, Plat_eVK_RMenu, 0x38, true, "Right Alt"},
    {231, Plat_eVK_RWin, Plat_eVK_RWin, 0x5C, true, "Right Windows"},
};

} // namespace

// Scans the table from the top. Usages are unique in it, so the first match is the only one; a
// usage without a row, such as 50, gives null. The answer points into the constant table itself,
// so it stays valid for the whole run and is not the caller's to free.
const Plat_SKey* Plat_fnFindKeyByUsage(unsigned _uiUsage)
{
    const auto itKey = std::find_if(std::begin(g_aoKeys), std::end(g_aoKeys),
                                    [&](const Plat_SKey& _roKey) { return _roKey.m_uiUsage == _uiUsage; });
    // The iterators of a plain array are pointers, so a match can be returned as it is, but the
    // end pointer must become null.
    return itKey != std::end(g_aoKeys) ? itKey : nullptr;
}

// The flag is part of the search because the scan code alone is ambiguous: 0x1C is Enter without
// it and Num Enter with it, 0x4B is Num 4 without it and Left with it. Each pair of code and flag
// has one row at most, and a new row must keep it so.
const Plat_SKey* Plat_fnFindKeyByScanCode(unsigned _uiScanCode, bool _bExtended)
{
    const auto itKey = std::find_if(std::begin(g_aoKeys), std::end(g_aoKeys), [&](const Plat_SKey& _roKey) {
        return _roKey.m_uiScanCode == _uiScanCode && _roKey.m_bExtended == _bExtended;
    });
    return itKey != std::end(g_aoKeys) ? itKey : nullptr;
}

// Here the order of the rows decides, since several can match and the first wins. Plat_eVK_Return
// finds Enter before Num Enter, and Plat_eVK_Shift finds the left Shift's row before the right
// one's. Plat_eVK_RShift matches only through the side field, so it finds the right Shift. Moving
// rows can change these answers.
const Plat_SKey* Plat_fnFindKeyByVirtualKey(int _iVirtualKey)
{
    const auto itKey = std::find_if(std::begin(g_aoKeys), std::end(g_aoKeys), [&](const Plat_SKey& _roKey) {
        return _roKey.m_iVirtualKey == _iVirtualKey || _roKey.m_iSideVirtualKey == _iVirtualKey;
    });
    return itKey != std::end(g_aoKeys) ? itKey : nullptr;
}

// Gives the code without its extended flag, so two keys can share an answer: Plat_eVK_Left and
// Plat_eVK_Numpad0 + 4 both give 0x4B. A caller that must tell them apart reads m_bExtended from
// the row Plat_fnFindKeyByVirtualKey finds. No row has scan code 0, so 0 can only mean unknown.
unsigned Plat_fnScanCodeFromVirtualKey(int _iVirtualKey)
{
    const Plat_SKey* poKey = Plat_fnFindKeyByVirtualKey(_iVirtualKey);
    return poKey != nullptr ? poKey->m_uiScanCode : 0;
}

// Answers the code without side: the right Shift, 0x36 and not extended, gives Plat_eVK_Shift and
// not Plat_eVK_RShift.
int Plat_fnVirtualKeyFromScanCode(unsigned _uiScanCode, bool _bExtended)
{
    const Plat_SKey* poKey = Plat_fnFindKeyByScanCode(_uiScanCode, _bExtended);
    return poKey != nullptr ? poKey->m_iVirtualKey : 0;
}

// Packs the state of a key into one 32-bit word. A first press of A, with repeat 1 and scan code
// 0x1E, gives 0x001E0001; its release, with key down before and going up both set, gives
// 0xC01E0001.
Plat_LParam Plat_fnKeyLParam(unsigned _uiRepeat, unsigned _uiScanCode, bool _bExtended, bool _bAlt, bool _bWasDown,
                             bool _bGoingUp)
{
    // The masks keep a large value out of its neighbours' bits: a repeat of 0x10001 is stored as 1
    // and leaves the scan code alone.
    std::uint32_t uiValue = (_uiRepeat & 0xFFFF) | ((_uiScanCode & 0xFF) << 16);
    if (_bExtended)
        uiValue |= 1u << 24;
    if (_bAlt)
        uiValue |= 1u << 29;
    if (_bWasDown)
        uiValue |= 1u << 30;
    // The constant has to be unsigned, as bit 31 is the sign bit of a 32-bit int.
    if (_bGoingUp)
        uiValue |= 1u << 31;
    // Where Plat_LParam has 64 bits the value is widened from unsigned and stays positive even
    // with bit 31 set, so test the bit for a key going up, not the sign.
    return Plat_LParam(uiValue);
}

// Undoes part of Plat_fnKeyLParam: only the scan code and the extended bit choose the name, while
// the repeat count and the other flags are ignored.
std::size_t Plat_fnGetKeyNameText(Plat_LParam _lParam, char* _szName, std::size_t _uiSize)
{
    if (_szName == nullptr || _uiSize == 0)
        return 0;
    // Terminated before the lookup, so an unknown key leaves an empty string and not the buffer's
    // old content.
    _szName[0] = 0;
    // 0x011C0001 gives scan code 0x1C with the extended bit set, which is Num Enter; 0x001C0001
    // gives Enter.
    const Plat_SKey* poKey = Plat_fnFindKeyByScanCode((std::uintptr_t(_lParam) >> 16) & 0xFF,
                                                      ((std::uintptr_t(_lParam) >> 24) & 1) != 0);
    if (poKey == nullptr)
        return 0;
    // The shortest of the three limits wins, and one byte stays free for the terminator. A buffer
    // of 4 turns "Num Enter" into "Num" and answers 3. The subtraction can't wrap, because a size
    // of 0 has already returned.
    const std::size_t uiLength = std::min({std::strlen(poKey->m_szName), _uiSize - 1, std::size_t(31)});
    std::memcpy(_szName, poKey->m_szName, uiLength);
    _szName[uiLength] = 0;
    return uiLength;
}
