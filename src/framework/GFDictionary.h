// The object dictionaries: models, actors and fonts are needed many times (every rider, wheel
// and marker of a race), but each is read from disk once. A GFDictionary keeps one base object
// per name, made the first time it is asked for, and hands out a product of it on every
// request: a clone, a copy sharing what can be shared, or the base itself. The game connects
// three (GFDictionaries) to the framework's object queries, so anyone asks for an object by
// firing GFGetObject (or a sibling) with a name.
//
// The key is the CRC-32 of the name; a base keeps its name and a key found compares it, so two
// names of one checksum ("plumless" and "buckeroo") are two bases.
#pragma once

#include "signals/FrameworkSignals.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "scene/RefObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The CRC-32 (polynomial 0x04C11DB7, reflected, as zlib computes it) of a zero-terminated text;
// 0 for null.
std::uint32_t fn_uCrc32String(const char* _szText);

// A font as the program asks for it: the face, the height in pixels (negative: the characters'
// height, positive: the cell's; both read the same file size), the weight (bold above 699),
// the styles and the quality (4: antialiased).
struct GFFontDescription
{
    static constexpr std::int32_t s_iBoldWeight = 700;
    static constexpr std::uint8_t s_uiQualityAntialiased = 4;

    std::int32_t m_iHeight = 0;
    std::int32_t m_iWeight = 400;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrikeOut = false;
    std::uint8_t m_uiQuality = 0;
    std::string m_strFaceName;
};

// The name of a font's file: the face, the height with its sign, then "_" and "B", "I", "U",
// "S", "A" for bold, italic, underline, strike-out and antialiased when any is set, then
// ".NFF": ("Sans", -16, bold, antialiased) is "Sans-16_BA.NFF".
std::string GFFontKeyName(const GFFontDescription& _roFont);

// A base of a dictionary was not made: the report every dictionary gives after its loader's.
void GFDictionary_fnReportNoBase();

// TKind says what the dictionary holds:
//   using TArgument = ...;                         the query's argument (a name or a font)
//   static std::string m_fn_strName(TArgument);    the name the key is made of ("" refuses)
//   GFObjectRef m_fn_spMakeBase(TArgument, const std::string& _strName);  null after a report
//   GFObjectRef m_fn_spMakeProduct(const GFObjectRef& _rspBase);
template <class TKind>
class GFDictionary
{
public:
    using TArgument = typename TKind::TArgument;
    using TQuery = Reg_CEvent<int(GFObjectRef*, TArgument)>;
    using TQueryEx = Reg_CEvent<int(GFObjectRef*, TArgument, int)>;

    explicit GFDictionary(TKind _oKind = TKind()) : m_oKind(std::move(_oKind))
    {
        m_oQuerySlot.m_fn_vSetDelegate(this, &GFDictionary::m_fn_iQuery);
        m_oQueryExSlot.m_fn_vSetDelegate(this, &GFDictionary::m_fn_iQueryEx);
        m_oFlushSlot.m_fn_vSetDelegate(this, &GFDictionary::m_fn_iFlush);
    }
    GFDictionary(const GFDictionary&) = delete;
    GFDictionary& operator=(const GFDictionary&) = delete;

    static std::uint32_t m_fn_uGetObjectKey(const char* _szName) { return fn_uCrc32String(_szName); }

    // Answers the query signals of its kind and the flush of every dictionary.
    void m_fn_vConnect(TQuery* _poQuery, TQueryEx* _poQueryEx)
    {
        Reg_fnConnect(_poQuery, &m_oQuerySlot);
        Reg_fnConnect(_poQueryEx, &m_oQueryExSlot);
        Reg_fnConnect(GFFlushDictionaries(), &m_oFlushSlot);
    }

    // The product of the argument's base, made first when absent; 1 when _pspOut is set.
    int m_fn_iQuery(GFObjectRef* _pspOut, TArgument _oArgument)
    {
        if (_pspOut == nullptr)
            return 0;
        *_pspOut = nullptr;
        const std::string strName = TKind::m_fn_strName(_oArgument);
        if (strName.empty())
            return 0;
        std::vector<SBase>& rvecBases = m_mapBases[m_fn_uGetObjectKey(strName.c_str())];
        for (const SBase& roBase : rvecBases)
            if (roBase.m_strName == strName)
            {
                *_pspOut = m_oKind.m_fn_spMakeProduct(roBase.m_spBase);
                return *_pspOut ? 1 : 0;
            }
        GFObjectRef spBase = m_oKind.m_fn_spMakeBase(_oArgument, strName);
        if (!spBase)
        {
            GFDictionary_fnReportNoBase();
            if (rvecBases.empty())
                m_mapBases.erase(m_fn_uGetObjectKey(strName.c_str()));
            return 0;
        }
        rvecBases.push_back({strName, spBase});
        *_pspOut = m_oKind.m_fn_spMakeProduct(spBase);
        return *_pspOut ? 1 : 0;
    }
    // The same; the extra argument is not used.
    int m_fn_iQueryEx(GFObjectRef* _pspOut, TArgument _oArgument, int /*_iExtra*/) { return m_fn_iQuery(_pspOut, _oArgument); }
    // Releases every base; answers 0, so every dictionary hears it.
    int m_fn_iFlush()
    {
        m_mapBases.clear();
        return 0;
    }

    // The bases held, under any key.
    std::size_t m_fn_uiGetNumBases() const
    {
        std::size_t uiCount = 0;
        for (const auto& [uiKey, rvecBases] : m_mapBases)
            uiCount += rvecBases.size();
        return uiCount;
    }
    TKind& m_fn_roGetKind() { return m_oKind; }

private:
    struct SBase
    {
        std::string m_strName;
        GFObjectRef m_spBase;
    };

    TKind m_oKind;
    std::map<std::uint32_t, std::vector<SBase>> m_mapBases;
    Reg_CSlot<int(GFObjectRef*, TArgument)> m_oQuerySlot;
    Reg_CSlot<int(GFObjectRef*, TArgument, int)> m_oQueryExSlot;
    Reg_CSlot<int()> m_oFlushSlot;
};
