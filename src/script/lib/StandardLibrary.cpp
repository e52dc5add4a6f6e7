// The standard natives. Every text a script hands to the log is written as it stands ("%%"
// becomes "%", nothing else is interpreted): a script text is never a printf format.
#include "script/lib/StandardLibrary.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "core/memory/MemManager.h"
#include "core/tools/Clipboard.h"
#include "core/tools/Color.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "core/tools/StringFunctions.h"
#include "core/value/NetArgument.h"
#include "platform/CodePage.h"
#include "script/lib/NativeMemory.h"
#include "script/lib/UnicodeCase.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Implements natives that scripts call by name, and the text formats behind some of them. The
// library's constructor links the rows of the table to a script machine with the library object as
// context. A call then reaches a native, which reads its arguments through oArgs and writes its
// answer, if it has one, to _poResult. Natives that need the parser or the random generator turn
// the context back into the library here, so the context must be that object. Native arrays and
// texts are reached through handles that are looked up again at each use. Several natives report a
// bad argument and carry on with a substitute value.
VM_CStandardLibrary* fnLibrary(void* _pContext)
{
    return static_cast<VM_CStandardLibrary*>(_pContext);
}

// ---- Number reading, without locale ---------------------------------------------------------

const char* fnSkipBlanks(const char* _szText)
{
    // The loop has no length to stop at: it relies on the zero that ends the text, which is not a
    // blank.
    while (*_szText == ' ' || (*_szText >= '\t' && *_szText <= '\r'))
        ++_szText;
    return _szText;
}

// atoi: blanks, a sign, digits; anything after them is ignored; out of range saturates. The
// text's data is a C text.
std::int32_t fnReadInt(std::string_view _oText)
{
    const char* szFirst = fnSkipBlanks(_oText.data());
    // from_chars accepts "-" but not "+", so a plus is stepped over here. It stays when a minus
    // follows, so that "+-5" fails and gives 0 instead of -5.
    if (*szFirst == '+' && szFirst[1] != '-')
        ++szFirst;
    const char* szLast = _oText.data() + _oText.size();
    std::int32_t iValue = 0;
    const auto oResult = std::from_chars(szFirst, szLast, iValue);
    // On overflow from_chars leaves iValue untouched, so the sign character picks the limit:
    // "-99999999999" gives INT32_MIN. Text without digits ends in the 0 below, and " +42abc" gives
    // 42.
    if (oResult.ec == std::errc::result_out_of_range)
        return *szFirst == '-' ? INT32_MIN : INT32_MAX;
    return oResult.ec == std::errc() ? iValue : 0;
}

// atof: blanks, then the longest decimal number (exponent, infinity and NaN included).
float fnReadFloat(std::string_view _oText)
{
    const char* szFirst = fnSkipBlanks(_oText.data());
    // The same treatment of the plus as in fnReadInt: "+1.5" reads as 1.5, "+-1.5" as 0.
    if (*szFirst == '+' && szFirst[1] != '-')
        ++szFirst;
    const char* szLast = _oText.data() + _oText.size();
    double dValue = 0.0;
    const auto oResult = std::from_chars(szFirst, szLast, dValue);
    if (oResult.ec == std::errc::result_out_of_range)
        return 0.0f;
    // The number is parsed as a double and narrowed only here.
    return oResult.ec == std::errc() ? static_cast<float>(dValue) : 0.0f;
}

// ---- Time formats --------------------------------------------------------------------------

struct SClock
{
    int m_iHours;
    int m_iMinutes;
    int m_iSeconds;
    // Taken from the fraction of the second whichever seconds rule applies; only VM_fnGetHMSCent
    // shows it.
    int m_iHundredths;
};

enum ESecondsRule
{
    // 59.6 seconds count as 60 and carry into the minutes.
    eSeconds_Rounded,
    // 59.6 seconds count as 59, so no carry can arise.
    eSeconds_Truncated,
};

// Hours, minutes and seconds of a count of seconds; a second count rounded up to 60 carries
// into the minutes, and 60 minutes into the hours, which stop at 999.
SClock fnSplitSeconds(float _fSeconds, ESecondsRule _eRule)
{
    // Infinity and NaN become 0 here, because none of the conversions to int below is defined for
    // them.
    const double dSeconds = std::isfinite(_fSeconds) ? static_cast<double>(_fSeconds) : 0.0;
    // The remainders are taken before any conversion to int, which keeps the minutes and seconds
    // small however large the count is.
    const double dRest = std::fmod(dSeconds, 3600.0);
    const double dSecondsOfMinute = std::fmod(dRest, 60.0);
    SClock oClock{};
    oClock.m_iSeconds = static_cast<int>(_eRule == eSeconds_Rounded ? std::round(dSecondsOfMinute) : std::trunc(dSecondsOfMinute));
    oClock.m_iHundredths = static_cast<int>(100.0 * (dSecondsOfMinute - std::trunc(dSecondsOfMinute)));
    oClock.m_iMinutes = static_cast<int>(dRest / 60.0);
    // Only the rounded rule gets here. For 3599.7 seconds the parts are 59 minutes and 59.7
    // seconds; the seconds round to 60, the minutes become 60, and the second carry below gives 1
    // hour, 0 minutes, 0 seconds.
    if (oClock.m_iSeconds == 60)
    {
        oClock.m_iSeconds = 0;
        ++oClock.m_iMinutes;
    }
    // Bounded before the conversion, which would be undefined for huge counts.
    oClock.m_iHours = static_cast<int>(std::clamp(std::trunc(dSeconds / 3600.0), -999.0, 999.0));
    // This has to follow both the carry from the seconds and the assignment of the hours, which
    // would otherwise overwrite the added hour.
    if (oClock.m_iMinutes == 60)
    {
        oClock.m_iMinutes = 0;
        ++oClock.m_iHours;
    }
    // The carry can turn 999 hours into 1000, so the upper limit is applied once more.
    oClock.m_iHours = std::min(oClock.m_iHours, 999);
    return oClock;
}

// Leading units that are zero are left out, and the units after the first are padded to two
// digits: 3725 seconds give 1h02'05", 65 give 1'05'' and 7 give 7''. With hours the seconds end in
// one double quote, without them in two single ones.
std::string fnFormatHMS(const SClock& _roClock)
{
    if (_roClock.m_iHours >= 1)
        return Basic_fnFormatStd("%ih%02i'%02i\"", _roClock.m_iHours, _roClock.m_iMinutes, _roClock.m_iSeconds);
    if (_roClock.m_iMinutes >= 1)
        return Basic_fnFormatStd("%i'%02i''", _roClock.m_iMinutes, _roClock.m_iSeconds);
    return Basic_fnFormatStd("%i''", _roClock.m_iSeconds);
}

// ---- Substrings ----------------------------------------------------------------------------

// The part of a sequence of _uiLength units (bytes or characters) that substring and
// wsubstring take: from _iStart, at most _iCount units; a start beyond the end takes
// everything. Negative values are reported and taken as 0.
struct SSpan
{
    // Never beyond the length of the sequence; equal to it for an empty span at the end.
    std::size_t m_uiStart;
    // Start plus count never exceeds the length, so callers can index and cut without another
    // test.
    std::size_t m_uiCount;
};

// With a length of 5, start 2 and count 10 give units 2 to 4, start 5 gives an empty span, and
// start 6 gives all 5 units whatever the count. _szName only completes the text of the report.
SSpan fnSubstringSpan(std::size_t _uiLength, std::int32_t _iStart, std::int32_t iNum, const char* _szName)
{
    if (!(iNum >= 0))
    {
        VZ_REPORT("iNum>=0", (std::string("error in ") + _szName).c_str());
        iNum = 0;
    }
    if (!(_iStart >= 0))
    {
        VZ_REPORT("iStart>=0", (std::string("error in ") + _szName).c_str());
        _iStart = 0;
    }
    const std::size_t uiStart = static_cast<std::size_t>(_iStart);
    // Strictly greater: a start equal to the length is valid. The test also keeps the subtraction
    // below from wrapping around, as both operands are unsigned.
    if (uiStart > _uiLength)
        return SSpan{0, _uiLength};
    return SSpan{uiStart, std::min(static_cast<std::size_t>(iNum), _uiLength - uiStart)};
}

// The byte offset where each character of a UTF-8 text starts, and the text's length last.
std::vector<std::size_t> fnCharacterOffsets(std::string_view _oText)
{
    std::vector<std::size_t> auiOffsets;
    std::size_t uiPos = 0;
    while (uiPos < _oText.size())
    {
        auiOffsets.push_back(uiPos);
        // Moves uiPos on to the next character; the loop ends only because each call advances it.
        Plat_fnUtf8Next(_oText, uiPos);
    }
    auiOffsets.push_back(_oText.size());
    return auiOffsets;
}

// ---- Script objects ------------------------------------------------------------------------

// The type name that a debug compile stores in an object made by "new", searched in at most
// _uiMaxSlots of its first slots; null when the value is no live object or has none.
const char* fnFindObjectTypeName(const VM_CMemory* _poMemory, const Net_CArgument& _roObject, std::uint32_t _uiMaxSlots)
{
    std::uint32_t uiCount = 0;
    const Net_CArgument* poSlots = _poMemory->GetObjectSlots(_roObject, &uiCount);
    if (poSlots == nullptr)
        return nullptr;
    // The first slot of type debugtype decides; later ones are not looked at. The slot count
    // bounds the loop too, so objects smaller than the limit are not read past their end.
    for (std::uint32_t i = 0; i < std::min(uiCount, _uiMaxSlots); ++i)
        if (poSlots[i].GetType() == debugtype)
            return _poMemory->GetString(poSlots[i].Get_debugValue());
    return nullptr;
}

// ---- Native arrays -------------------------------------------------------------------------

// The 4-byte element _iIndex of the native array a handle names, or null (reported).
void* fnNativeElement(std::int32_t _iHandle, std::int32_t _iIndex)
{
    const VM_SNativeMemory* poArea = VM_fnGetNativeMemory(_iHandle);
    if (!VZ_CHECK(poArea != nullptr, "not a native array"))
        return nullptr;
    // Whole elements only: an area of 10 bytes has 2, and index 2 is refused.
    const std::size_t uiCount = poArea->m_uiSize / 4;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (!VZ_CHECK(_iIndex >= 0 && static_cast<std::size_t>(_iIndex) < uiCount, "index out of the native array"))
        return nullptr;
    return static_cast<unsigned char*>(poArea->m_pData) + static_cast<std::size_t>(_iIndex) * 4;
}

// ---- Control and switches ------------------------------------------------------------------

VM_NATIVE(fnCompileScript)
{
    // The library can be built with a null parser; the request is then dropped and the script
    // still receives 0.
    if (VM_CParser* poParser = fnLibrary(_pContext)->m_fn_poGetParser(); poParser != nullptr)
        poParser->RequestCompile();
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnDebugExit)
{
    // std::exit does not return, so there is no result to write. It runs the exit handlers and
    // destroys static objects, but not the local objects of the functions that are still active.
    std::exit(0);
}

VM_NATIVE(fnIsDebug)
{
    _poResult->Set_i32Value(Basic_fnIsDebug() ? 1 : 0);
    return true;
}

// Serves the switches "isAIdebug" and "isLoopTest", which therefore always read as off.
VM_NATIVE(fnZero)
{
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnGetBuildDate)
{
    // The compiler fills this in when it translates this source file, so a build that does not
    // recompile the file keeps the earlier date.
    _poResult->Set_szValue(__DATE__);
    return true;
}

// Answers 1 unless a check was really made and failed. Outside debug mode, without a debug
// compile, or for a null object, nothing is compared and the script gets 1; an object without a
// stored type name counts as a failure.
VM_NATIVE(fnCheckObjectType)
{
    std::int32_t iResult = 1;
    const Net_CArgument* poObject = oArgs.m_fn_poGet(0);
    if (Basic_fnIsDebug() && pMemory != nullptr && VM_CParser::IsDebugCompile() != 0 && poObject != nullptr &&
        poObject->Get_dynamicValue() != nullptr)
    {
        const std::string_view oExpected = oArgs.m_fn_oGetText(1);
        const char* szFound = fnFindObjectTypeName(pMemory, *poObject, 256);
        iResult = 0;
        if (szFound != nullptr && oExpected == szFound)
        {
            iResult = 1;
        }
        else
        {
            // A held location waits for the next log line. It is held only when the assert mode is
            // not 0, to keep it from landing on an unrelated line.
            if (Assert_aiMode[Assert_eType_Assert] != 0)
                VM_fnHoldScriptLocation(pMemory);
            // The expected text goes to "%s" through data(), which relies on the argument's text
            // ending in a zero.
            VZ_REPORT("strcmp(szExpected,szFound)==0",
                      Basic_fnFormatStd("check object type failed %s expected instead of %s\n", oExpected.data(),
                                        szFound != nullptr ? szFound : "no interface found")
                          .c_str());
        }
    }
    _poResult->Set_i32Value(iResult);
    return true;
}

VM_NATIVE(fnGetObjectType)
{
    const Net_CArgument* poObject = oArgs.m_fn_poGet(0);
    // _poResult is not written on this path. A value that is not null but has no type name gets
    // the text below instead.
    if (pMemory == nullptr || poObject == nullptr || poObject->Get_dynamicValue() == nullptr)
        return true;
    // Searches 128 slots at most, where fnCheckObjectType searches 256, so a name stored further
    // on is found by the check but not here.
    const char* szName = fnFindObjectTypeName(pMemory, *poObject, 128);
    _poResult->Set_szValue(szName != nullptr ? szName : "not a dynamic type");
    return true;
}

VM_NATIVE(fnLogMemoryBlocks)
{
    Mem_fnGetManager().m_fn_vWriteSummary();
    _poResult->Set_i32Value(0);
    return true;
}

// ---- Log -----------------------------------------------------------------------------------

// How a log native writes its literal text.
enum ELogWrite
{
    eLogWrite_Line,     // a line at the script's location
    eLogWrite_NoFeed,   // the same without the line feed
    eLogWrite_Indent,   // opens a nested phase
    eLogWrite_Undent,   // closes it
    eLogWrite_Raw,      // as it stands, no location column
    eLogWrite_Tag,      // a banner
};

// One body for several log natives: the table picks the way of writing as a template argument, so
// it is fixed for each row at compile time. A new ELogWrite value needs its own case in the
// switch, which has no default.
template <ELogWrite eWrite>
VM_NATIVE(fnLogText)
{
    // Turned into literal text before any log call, so a "%" from the script cannot be read as a
    // format.
    const std::string strText = Basic_fnLiteralText(oArgs.m_fn_szGetText(0));
    // A raw text and a banner carry no location column: holding one would only misplace the
    // next line written by someone else.
    if constexpr (eWrite != eLogWrite_Raw && eWrite != eLogWrite_Tag)
        VM_fnHoldScriptLocation(pMemory);
    switch (eWrite)
    {
    case eLogWrite_Line:
        Log_fnText(strText);
        break;
    case eLogWrite_NoFeed:
        Log_fnWriteString(strText);
        break;
    case eLogWrite_Indent:
        Log_fnIndent(strText);
        break;
    case eLogWrite_Undent:
        Log_fnUndent(strText);
        break;
    case eLogWrite_Raw:
        Log_fnRaw(strText);
        break;
    case eLogWrite_Tag:
        Log_fnTag(strText);
        break;
    }
    return true;
}

VM_NATIVE(fnLogGetFileName)
{
    _poResult->Set_szValue(Log_fnGetFileName().c_str());
    return true;
}

VM_NATIVE(fnLogStart)
{
    Log_fnStart(oArgs.m_fn_strGetText(0), Log_eMode_OpenPerWrite, 128);
    return true;
}

// Registered as "LOG_DEBUG": the script's text is accepted and dropped, and no result is written.
VM_NATIVE(fnNothing)
{
    return true;
}

VM_NATIVE(fnLogLine)
{
    Log_fnLine();
    return true;
}

// ---- Strings -------------------------------------------------------------------------------

VM_NATIVE(fnStrAcpToUtf8)
{
    _poResult->Set_szValue(Plat_fnCp1252ToUtf8(oArgs.m_fn_oGetText(0)));
    return true;
}

VM_NATIVE(fnWStrLen)
{
    // The offsets hold one entry more than there are characters, hence the minus 1. An empty text
    // gives 0.
    _poResult->Set_i32Value(static_cast<std::int32_t>(fnCharacterOffsets(oArgs.m_fn_oGetText(0)).size() - 1));
    return true;
}

VM_NATIVE(fnWSubstring)
{
    const std::string_view oText = oArgs.m_fn_oGetText(0);
    const std::vector<std::size_t> auiOffsets = fnCharacterOffsets(oText);
    const SSpan oSpan = fnSubstringSpan(auiOffsets.size() - 1, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2), "wsubstring");
    const std::size_t uiFirst = auiOffsets[oSpan.m_uiStart];
    // Start plus count is at most the character count, which is the index of the closing entry, so
    // this stays within the vector.
    const std::size_t uiLast = auiOffsets[oSpan.m_uiStart + oSpan.m_uiCount];
    _poResult->Set_szValue(oText.substr(uiFirst, uiLast - uiFirst));
    return true;
}

VM_NATIVE(fnStrLen)
{
    // Counts bytes, not characters: a text with accented letters in UTF-8 is longer here than for
    // "wstrlen".
    _poResult->Set_i32Value(static_cast<std::int32_t>(oArgs.m_fn_oGetText(0).size()));
    return true;
}

VM_NATIVE(fnStrCmp)
{
    // char_traits<char> compares bytes as unsigned values.
    const int iOrder = oArgs.m_fn_oGetText(0).compare(oArgs.m_fn_oGetText(1));
    // compare promises only the sign of its answer, so scripts are given exactly -1, 0 or 1.
    _poResult->Set_i32Value(iOrder < 0 ? -1 : (iOrder > 0 ? 1 : 0));
    return true;
}

// The text to look for is the first argument and the text to search the second. The answer is a
// flag, not a position, and an empty needle is found in any text.
VM_NATIVE(fnStrFind)
{
    const std::string_view oNeedle = oArgs.m_fn_oGetText(0);
    _poResult->Set_i32Value(oArgs.m_fn_oGetText(1).find(oNeedle) != std::string_view::npos ? 1 : 0);
    return true;
}

VM_NATIVE(fnStrUpr)
{
    _poResult->Set_szValue(VM_fnToUpperUtf8(oArgs.m_fn_oGetText(0)));
    return true;
}

VM_NATIVE(fnStrLwr)
{
    _poResult->Set_szValue(Basic_fnToLowerCopy(oArgs.m_fn_strGetText(0)));
    return true;
}

VM_NATIVE(fnSubstring)
{
    const std::string_view oText = oArgs.m_fn_oGetText(0);
    const std::int32_t iStart = oArgs.m_fn_iGetInt(1);
    // Only the start beyond the end is reported here, as fnSubstringSpan accepts it silently and
    // takes the whole text. A negative start is left to that function, which avoids reporting it
    // twice.
    if (iStart >= 0 && static_cast<std::size_t>(iStart) > oText.size())
        VZ_REPORT("iStart<=iLength", "Valeur de d\xe9" "part trop grande dans substring");
    const SSpan oSpan = fnSubstringSpan(oText.size(), iStart, oArgs.m_fn_iGetInt(2), "substring");
    // Cuts by bytes; "wsubstring" is the one that respects UTF-8 characters.
    _poResult->Set_szValue(oText.substr(oSpan.m_uiStart, oSpan.m_uiCount));
    return true;
}

VM_NATIVE(fnStrCat)
{
    // Both texts are read in place and written into the result's slot, no text in between.
    _poResult->Set_szValue(oArgs.m_fn_oGetText(0));
    _poResult->m_fn_vAppendText(oArgs.m_fn_oGetText(1));
    return true;
}

// "ctoi", "itoc", "itof" and "ftoi": the argument's integer value. Converting a float is what
// they are called for, so a float is truncated toward zero without the report a float read as
// an integer elsewhere gives.
VM_NATIVE(fnToInt)
{
    // The count is tested before the type is looked at; a missing argument takes the m_fn_iGetInt
    // path like any value that is not a float.
    const Net_CArgument* poArg = oArgs.m_fn_uiGetCount() > 0 ? oArgs.m_fn_poGet(0) : nullptr;
    if (poArg != nullptr && poArg->m_eType == f32t)
        _poResult->Set_i32Value(Net_fnTruncateToI32(poArg->m_f32Value));
    else
        _poResult->Set_i32Value(oArgs.m_fn_iGetInt(0));
    return true;
}

VM_NATIVE(fnIToA)
{
    // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room. It
    // writes no closing zero, which is why the length is passed along.
    char acDigits[16];
    const auto oEnd = std::to_chars(acDigits, acDigits + sizeof acDigits, oArgs.m_fn_iGetInt(0));
    _poResult->Set_szValue(std::string_view(acDigits, static_cast<std::size_t>(oEnd.ptr - acDigits)));
    return true;
}

VM_NATIVE(fnIToHex8)
{
    // Only the lowest byte is shown, always as two digits: 5 gives "05", 300 (0x12C) gives "2C"
    // and -1 gives "FF". Without the mask, -1 would print eight digits.
    _poResult->Set_szValue(Basic_fnFormatStd("%02X", static_cast<unsigned>(oArgs.m_fn_iGetInt(0)) & 0xFFu).c_str());
    return true;
}

VM_NATIVE(fnAToI)
{
    _poResult->Set_i32Value(fnReadInt(oArgs.m_fn_oGetText(0)));
    return true;
}

VM_NATIVE(fnFToA)
{
    // Five decimals always: 1.5 gives "1.50000". A finite number is at least 7 characters long, so
    // the width of 5 never pads it.
    _poResult->Set_szValue(Basic_fnFormatStd("%5.5f", static_cast<double>(oArgs.m_fn_fGetFloat(0))).c_str());
    return true;
}

VM_NATIVE(fnFormattedFToA)
{
    const float fValue = oArgs.m_fn_fGetFloat(0);
    int iWidth = oArgs.m_fn_iGetInt(1);
    int iPrecision = oArgs.m_fn_iGetInt(2);
    if (iWidth < 0)
        VZ_REPORT("_doParams[1].Get_i32Value()>=0", "Bad parameter.");
    if (iWidth > 20)
        VZ_REPORT("_doParams[1].Get_i32Value()<=20", "Bad parameter.");
    if (iPrecision < 0)
        VZ_REPORT("_doParams[2].Get_i32Value()>=0", "Bad parameter.");
    if (iPrecision > 20)
        VZ_REPORT("_doParams[2].Get_i32Value()<=20", "Bad parameter.");
    // Precision 0 means an integer truncated toward zero, and the width is ignored: 2.7 gives "2",
    // where "%.0f" would give "3". The test comes before the clamp, so a negative precision does
    // not take this path: it becomes 0 below and the number is rounded.
    if (iPrecision == 0)
    {
        _poResult->Set_szValue(Basic_fnFormatStd("%d", Net_fnTruncateToI32(fValue)).c_str());
        return true;
    }
    // Out-of-range values are brought back into range: a negative width would left-justify
    // and a negative precision is no format at all.
    iWidth = std::clamp(iWidth, 0, 20);
    iPrecision = std::clamp(iPrecision, 0, 20);
    // Width 8 and precision 2 turn 3.14159 into "3.14" with four blanks in front. The width is a
    // minimum, so longer numbers are not cut.
    _poResult->Set_szValue(Basic_fnFormatStd("%*.*f", iWidth, iPrecision, static_cast<double>(fValue)).c_str());
    return true;
}

VM_NATIVE(fnAToF)
{
    _poResult->Set_f32Value(fnReadFloat(oArgs.m_fn_oGetText(0)));
    return true;
}

VM_NATIVE(fnPToSzx)
{
    const VM_SNativeMemory* poArea = VM_fnGetNativeMemory(oArgs.m_fn_iGetInt(0));
    if (!VZ_CHECK(poArea != nullptr, "not a native text"))
    {
        _poResult->Set_szValue("");
        return true;
    }
    // The text ends at its zero, or at the end of the area when it has none there.
    const char* pcText = static_cast<const char*>(poArea->m_pData);
    // The search is bounded by the area's size, so a text without a zero is never read past its
    // end.
    const void* pEnd = std::memchr(pcText, 0, poArea->m_uiSize);
    const std::size_t uiLength = pEnd != nullptr ? static_cast<std::size_t>(static_cast<const char*>(pEnd) - pcText) : poArea->m_uiSize;
    _poResult->Set_szValue(std::string_view(pcText, uiLength));
    return true;
}

// Meant for a bare name: a path fails on its separators or its drive colon. An empty text passes.
VM_NATIVE(fnCheckFileName)
{
    const bool bValid = oArgs.m_fn_oGetText(0).find_first_of("\"/:<>?\\|") == std::string_view::npos;
    _poResult->Set_i32Value(bValid ? 1 : 0);
    return true;
}

// The bytes of a text that pass a filter, at most 128 of them.
template <bool (*pfnKeep)(unsigned char)>
VM_NATIVE(fnFilterText)
{
    char acOut[128];
    std::size_t uiOut = 0;
    // Bytes that pass once the buffer is full are dropped without a report. The cast matters where
    // char is signed: bytes from 128 up would otherwise be negative, and the parts of UTF-8
    // characters would fail the test against 32.
    for (const char c : oArgs.m_fn_oGetText(0))
        if (uiOut < sizeof acOut && pfnKeep(static_cast<unsigned char>(c)))
            acOut[uiOut++] = c;
    _poResult->Set_szValue(std::string_view(acOut, uiOut));
    return true;
}

// Drops the space and the control characters below it, tabs and line feeds included, wherever they
// stand in the text and not only at its ends.
bool fnIsAboveBlank(unsigned char _ucByte)
{
    return _ucByte > 32;
}

// Signs and decimal points do not pass: "-1.5" becomes "15".
bool fnIsDigit(unsigned char _ucByte)
{
    return _ucByte >= '0' && _ucByte <= '9';
}

VM_NATIVE(fnAddThousandPoint)
{
    _poResult->Set_szValue(VM_fnAddThousandPoint(oArgs.m_fn_oGetText(0)));
    return true;
}

// ---- Time and money formats ----------------------------------------------------------------

template <std::string (*pfnFormat)(float)>
VM_NATIVE(fnFormatFloat)
{
    // The formatter is a template argument, so each row of the table gets its own native without
    // needing a context.
    _poResult->Set_szValue(pfnFormat(oArgs.m_fn_fGetFloat(0)).c_str());
    return true;
}

// ---- Maths ---------------------------------------------------------------------------------

VM_NATIVE(fnRand)
{
    const std::int32_t iRange = oArgs.m_fn_iGetInt(0);
    // Tested before the subtraction below: a range of 0 would become -1, which is 4294967295 as an
    // unsigned bound.
    if (iRange < 1)
    {
        VZ_REPORT("_doParams[0].Get_i32Value()>0", "Bad parameter.");
        _poResult->Set_i32Value(0);
        return true;
    }
    // The generator belongs to the library and is kept between calls, so successive calls draw
    // from one sequence.
    _poResult->Set_i32Value(fnLibrary(_pContext)->m_fn_roGetRandom().m_fn_iGetInt(static_cast<std::uint32_t>(iRange - 1)));
    return true;
}

VM_NATIVE(fnAbs)
{
    const std::int32_t iValue = oArgs.m_fn_iGetInt(0);
    // The smallest integer has no opposite: it stays as it is, as the machine's negation does.
    _poResult->Set_i32Value(iValue < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(iValue)) : iValue);
    return true;
}

// Turns a plain float function into a native. The small wrappers below exist because the std
// functions are overloaded, while a template argument has to name one exact function.
template <float (*pfnFunction)(float)>
VM_NATIVE(fnFloatFunction)
{
    _poResult->Set_f32Value(pfnFunction(oArgs.m_fn_fGetFloat(0)));
    return true;
}

float fnFAbs(float _fValue) { return std::fabs(_fValue); }
float fnCos(float _fValue) { return std::cos(_fValue); }
// Angles are in radians, as for the other trigonometric functions here.
float fnSin(float _fValue) { return std::sin(_fValue); }
float fnTan(float _fValue) { return std::tan(_fValue); }
float fnATan(float _fValue) { return std::atan(_fValue); }
float fnSqrt(float _fValue) { return std::sqrt(_fValue); }

float fnACos(float fValue)
{
    // Written as a negated comparison so that NaN, which fails both tests, is reported as well. A
    // value out of range is reported but still handed to std::acos.
    if (!(fValue >= -1.0f))
        VZ_REPORT("fValue>=-1.0f", "Bad parameter.");
    if (!(fValue <= 1.0f))
        VZ_REPORT("fValue<=1.0f", "Bad parameter.");
    return std::acos(fValue);
}

float fnASin(float fValue)
{
    // The same negated tests as in fnACos, which also catch NaN.
    if (!(fValue >= -1.0f))
        VZ_REPORT("fValue>=-1.0f", "Bad parameter.");
    if (!(fValue <= 1.0f))
        VZ_REPORT("fValue<=1.0f", "Bad parameter.");
    return std::asin(fValue);
}

VM_NATIVE(fnFMod)
{
    const float fValue = oArgs.m_fn_fGetFloat(0);
    const float fModulo = oArgs.m_fn_fGetFloat(1);
    VZ_ASSERT(fModulo!=0, "Bad parameter.");
    // The result takes the sign of the first argument: -7 modulo 3 gives -1, not 2.
    _poResult->Set_f32Value(std::fmod(fValue, fModulo));
    return true;
}

// imin, imax, fmin, fmax: with equal values the first.
template <bool bMax>
VM_NATIVE(fnIntChoice)
{
    const std::int32_t iA = oArgs.m_fn_iGetInt(0);
    const std::int32_t iB = oArgs.m_fn_iGetInt(1);
    // The strict comparison is what returns the first value on a tie.
    _poResult->Set_i32Value((bMax ? iB > iA : iB < iA) ? iB : iA);
    return true;
}

template <bool bMax>
VM_NATIVE(fnFloatChoice)
{
    const float fA = oArgs.m_fn_fGetFloat(0);
    const float fB = oArgs.m_fn_fGetFloat(1);
    // A comparison with NaN is false, so the first value is returned whenever either one is NaN:
    // the order of the arguments then matters.
    _poResult->Set_f32Value((bMax ? fB > fA : fB < fA) ? fB : fA);
    return true;
}

VM_NATIVE(fnGetRatio)
{
    _poResult->Set_f32Value(Math_fnGetRatio(oArgs.m_fn_fGetFloat(0), oArgs.m_fn_fGetFloat(1), oArgs.m_fn_fGetFloat(2)));
    return true;
}

VM_NATIVE(fnGetBetween)
{
    _poResult->Set_f32Value(Math_fnInterpolate(oArgs.m_fn_fGetFloat(0), oArgs.m_fn_fGetFloat(1), oArgs.m_fn_fGetFloat(2)));
    return true;
}

// Linear movement from a start value to an end value over a duration. From 10 to 20 over 4, time 1
// gives 10 + 10 * 1 / 4 = 12.5.
VM_NATIVE(fnGetEvolution)
{
    const float fStart = oArgs.m_fn_fGetFloat(0);
    const float fEnd = oArgs.m_fn_fGetFloat(1);
    const float fDuration = oArgs.m_fn_fGetFloat(2);
    float fTime = oArgs.m_fn_fGetFloat(3);
    if (fDuration > 0.0f)
    {
        // Limits the time to the duration, so that the value neither starts before fStart nor runs
        // past fEnd.
        Math_fnClamp(fTime, 0.0f, fDuration);
        _poResult->Set_f32Value(fStart + (fEnd - fStart) * fTime / fDuration);
    }
    else
    {
        // A duration that is zero, negative or NaN counts as finished; this also avoids dividing
        // by zero.
        _poResult->Set_f32Value(fEnd);
    }
    return true;
}

// ---- Bits and colours ----------------------------------------------------------------------

std::uint32_t fnBitMask(std::int32_t _iBit)
{
    // The bit number is taken modulo 32, as the processor's shift does.
    return 1u << (static_cast<std::uint32_t>(_iBit) & 31u);
}

VM_NATIVE(fnGetBit)
{
    const std::uint32_t uiValue = static_cast<std::uint32_t>(oArgs.m_fn_iGetInt(0));
    // The answer is the bit at its own place, not 0 or 1: bit 3 of 12 gives 8, and bit 31 gives a
    // negative number. Scripts should compare it with 0. Bit 35 is taken as bit 3.
    _poResult->Set_i32Value(static_cast<std::int32_t>(uiValue & fnBitMask(oArgs.m_fn_iGetInt(1))));
    return true;
}

VM_NATIVE(fnSetBit)
{
    std::uint32_t uiValue = static_cast<std::uint32_t>(oArgs.m_fn_iGetInt(0));
    const std::uint32_t uiMask = fnBitMask(oArgs.m_fn_iGetInt(1));
    // Any third argument other than 0 sets the bit. Clearing bit 3 of 12 gives 4, and setting bit
    // 0 of 4 gives 5.
    uiValue = oArgs.m_fn_iGetInt(2) != 0 ? (uiValue | uiMask) : (uiValue & ~uiMask);
    _poResult->Set_i32Value(static_cast<std::int32_t>(uiValue));
    return true;
}

VM_NATIVE(fnMakeARGB)
{
    const DWORD dwColor =
        Math_fnMakeARGB(oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3));
    // Scripts have only signed integers here, so a colour whose top bit is set reaches them as a
    // negative number with the same 32 bits.
    _poResult->Set_i32Value(static_cast<std::int32_t>(dwColor));
    return true;
}

template <int iShift>
VM_NATIVE(fnGetChannel)
{
    // The shift is done on the unsigned value, and the mask drops the channels above. 0x80FF0010
    // gives 128 for shift 24, 255 for 16, 0 for 8 and 16 for 0.
    _poResult->Set_i32Value(static_cast<std::int32_t>((static_cast<std::uint32_t>(oArgs.m_fn_iGetInt(0)) >> iShift) & 0xFFu));
    return true;
}

// ---- Native arrays -------------------------------------------------------------------------

VM_NATIVE(fnGetArrayF32)
{
    // The value the script gets when the handle or the index is refused; fnNativeElement has
    // already reported it.
    float fValue = 0.0f;
    if (const void* pElement = fnNativeElement(oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1)); pElement != nullptr)
        std::memcpy(&fValue, pElement, sizeof fValue);
    _poResult->Set_f32Value(fValue);
    return true;
}

VM_NATIVE(fnGetArrayI32)
{
    std::int32_t iValue = 0;
    // Copied as bytes, since nothing guarantees that the area is aligned for a 4-byte integer or
    // was created as one.
    if (const void* pElement = fnNativeElement(oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1)); pElement != nullptr)
        std::memcpy(&iValue, pElement, sizeof iValue);
    _poResult->Set_i32Value(iValue);
    return true;
}

VM_NATIVE(fnSetArrayF32)
{
    const float fValue = oArgs.m_fn_fGetFloat(2);
    // A refused handle or index leaves the native memory untouched. No result is written in either
    // case.
    if (void* pElement = fnNativeElement(oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1)); pElement != nullptr)
        std::memcpy(pElement, &fValue, sizeof fValue);
    return true;
}

VM_NATIVE(fnSetArrayI32)
{
    // The value is converted to an integer before the copy; the array keeps no record of its
    // element type, so the script must use the native that matches it.
    const std::int32_t iValue = oArgs.m_fn_iGetInt(2);
    if (void* pElement = fnNativeElement(oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1)); pElement != nullptr)
        std::memcpy(pElement, &iValue, sizeof iValue);
    return true;
}

// ---- Clipboard -----------------------------------------------------------------------------

VM_NATIVE(fnClipboardCopyString)
{
    // The success flag is a float, 1.0 or 0.0, unlike the integer flags of other natives here.
    _poResult->Set_f32Value(Basic_CClipboard::m_fn_bCopyGlobal(oArgs.m_fn_strGetText(0)) ? 1.0f : 0.0f);
    return true;
}

VM_NATIVE(fnClipboardPasteString)
{
    std::string strText;
    // Cleared on failure, so that the script gets an empty text whatever the call left in the
    // string.
    if (!Basic_CClipboard::m_fn_bPasteGlobal(&strText))
        strText.clear();
    _poResult->Set_szValue(strText.c_str());
    return true;
}

// ---- The table, in registration order ------------------------------------------------------

constexpr VM_SNative g_aoNatives[] = {
    // Control and switches.
    {"CompileScript", fnCompileScript, 0},
    {"DebugExit", fnDebugExit, 0},
    {"isdebug", fnIsDebug, 0},
    {"isAIdebug", fnZero, 0},
    {"isLoopTest", fnZero, 0},
    {"GetBuildDate", fnGetBuildDate, 0},
    {"CheckObjectType", fnCheckObjectType, 2},
    {"GetObjectType", fnGetObjectType, 1},
    {"LogMemoryBlocks", fnLogMemoryBlocks, 0},
    // Log.
    {"print", fnLogText<eLogWrite_NoFeed>, 1},
    {"println", fnLogText<eLogWrite_Line>, 1},
    {"LOG_GET_FILENAME", fnLogGetFileName, 0},
    {"LOG_START", fnLogStart, 1},
    {"LOG", fnLogText<eLogWrite_Line>, 1},
    {"LOG_TEXT", fnLogText<eLogWrite_Line>, 1},
    {"LOG_DEBUG", fnNothing, 1},
    {"LOG_RAW", fnLogText<eLogWrite_Raw>, 1},
    {"LOG_INDENT", fnLogText<eLogWrite_Indent>, 1},
    {"LOG_UNDENT", fnLogText<eLogWrite_Undent>, 1},
    {"LOG_LINE", fnLogLine, 0},
    {"LOG_TAG", fnLogText<eLogWrite_Tag>, 1},
    // Strings.
    {"strACPtoUTF8", fnStrAcpToUtf8, 1},
    {"wstrlen", fnWStrLen, 1},
    {"wsubstring", fnWSubstring, 3},
    {"strlen", fnStrLen, 1},
    {"strcmp", fnStrCmp, 2},
    {"strfind", fnStrFind, 2},
    {"strupr", fnStrUpr, 1},
    {"strlwr", fnStrLwr, 1},
    {"substring", fnSubstring, 3},
    {"strcat", fnStrCat, 2},
    {"ctoi", fnToInt, 1},
    {"itoc", fnToInt, 1},
    {"itof", fnToInt, 1},
    {"ftoi", fnToInt, 1},
    {"itoa", fnIToA, 1},
    {"itohex8", fnIToHex8, 1},
    {"atoi", fnAToI, 1},
    {"ftoa", fnFToA, 1},
    {"Formattedftoa", fnFormattedFToA, 3},
    {"atof", fnAToF, 1},
    {"ptoszx", fnPToSzx, 1},
    {"checkfilename", fnCheckFileName, 1},
    {"RemoveWhiteSpace", fnFilterText<fnIsAboveBlank>, 1},
    {"GetNumeric", fnFilterText<fnIsDigit>, 1},
    {"AddThousandPoint", fnAddThousandPoint, 1},
    // Time and money formats.
    {"GetHMS", fnFormatFloat<VM_fnGetHMS>, 1},
    {"GetLowerHMS", fnFormatFloat<VM_fnGetLowerHMS>, 1},
    {"GetHMSCENT", fnFormatFloat<VM_fnGetHMSCent>, 1},
    {"GetMonetary", fnFormatFloat<VM_fnGetMonetary>, 1},
    // Maths.
    {"rand", fnRand, 1},
    {"abs", fnAbs, 1},
    {"fabs", fnFloatFunction<fnFAbs>, 1},
    {"fmod", fnFMod, 2},
    {"cos", fnFloatFunction<fnCos>, 1},
    {"sin", fnFloatFunction<fnSin>, 1},
    {"tan", fnFloatFunction<fnTan>, 1},
    {"acos", fnFloatFunction<fnACos>, 1},
    {"asin", fnFloatFunction<fnASin>, 1},
    {"atan", fnFloatFunction<fnATan>, 1},
    {"sqrt", fnFloatFunction<fnSqrt>, 1},
    {"imin", fnIntChoice<false>, 2},
    {"imax", fnIntChoice<true>, 2},
    {"fmin", fnFloatChoice<false>, 2},
    {"fmax", fnFloatChoice<true>, 2},
    {"getratio", fnGetRatio, 3},
    {"getbetween", fnGetBetween, 3},
    {"getevolution", fnGetEvolution, 4},
    // Bits and colours.
    {"GetBit", fnGetBit, 2},
    {"SetBit", fnSetBit, 3},
    {"MakeARGB", fnMakeARGB, 4},
    {"GetAlpha", fnGetChannel<24>, 1},
    {"GetRed", fnGetChannel<16>, 1},
    {"GetGreen", fnGetChannel<8>, 1},
    {"GetBlue", fnGetChannel<0>, 1},
    // Native arrays.
    {"getarrayf32x", fnGetArrayF32, 2},
    {"getarrayi32x", fnGetArrayI32, 2},
    {"setarrayf32x", fnSetArrayF32, 3},
    {"setarrayi32x", fnSetArrayI32, 3},
    // Clipboard.
    {"ClipboardCopyString", fnClipboardCopyString, 1},
    {"ClipboardPasteString", fnClipboardPasteString, 0},
};

} // namespace

// Rounds to the nearest second: 59.6 gives 1'00''.
std::string VM_fnGetHMS(float _fSeconds)
{
    return fnFormatHMS(fnSplitSeconds(_fSeconds, eSeconds_Rounded));
}

// Never shows a second that has not fully passed: 59.6 gives 59''.
std::string VM_fnGetLowerHMS(float _fSeconds)
{
    return fnFormatHMS(fnSplitSeconds(_fSeconds, eSeconds_Truncated));
}

std::string VM_fnGetHMSCent(float _fSeconds)
{
    // The seconds must be truncated because the hundredths are shown next to them: 59.75 gives
    // 59''75, while rounding would carry and show 1'00''75.
    const SClock oClock = fnSplitSeconds(_fSeconds, eSeconds_Truncated);
    if (oClock.m_iHours >= 1)
        return Basic_fnFormatStd("%ih%02i'%02i\"%02i", oClock.m_iHours, oClock.m_iMinutes, oClock.m_iSeconds, oClock.m_iHundredths);
    if (oClock.m_iMinutes >= 1)
        return Basic_fnFormatStd("%i'%02i''%02i", oClock.m_iMinutes, oClock.m_iSeconds, oClock.m_iHundredths);
    return Basic_fnFormatStd("%i''%02i", oClock.m_iSeconds, oClock.m_iHundredths);
}

std::string VM_fnGetMonetary(float _fAmount)
{
    // No decimals, and at least three characters, padded with blanks on the left.
    const std::string strNumber = Basic_fnFormatStd("%3.0f", static_cast<double>(_fAmount));
    if (_fAmount == 0.0f)
        return strNumber;
    // With no point in the text, find returns npos and the minimum makes it the full length.
    const std::size_t uiIntegerLength = std::min(strNumber.find('.'), strNumber.size());
    // The characters left over before the groups of three. 1234567 has 7, so the head is "1" and
    // the result "1 234 567". When the length is a multiple of 3 the head is empty and the text
    // starts with a blank: 123456 gives " 123 456".
    const std::size_t uiHead = uiIntegerLength % 3;
    std::string strOut = strNumber.substr(0, uiHead);
    for (std::size_t i = uiHead; i < uiIntegerLength; i += 3)
    {
        strOut += ' ';
        strOut.append(strNumber, i, 3);
    }
    strOut.append(strNumber, uiIntegerLength, std::string::npos);
    return strOut;
}

// Groups by position from the end and does not look at what the characters are, so it expects
// plain digits: "1234567" becomes "1.234.567".
std::string VM_fnAddThousandPoint(std::string_view _oText)
{
    const std::size_t uiLength = _oText.size();
    if (uiLength <= 3)
        return std::string(_oText);
    std::string strOut;
    strOut.reserve(uiLength + uiLength / 3);
    for (std::size_t i = 0; i < uiLength; ++i)
    {
        // Between characters only: a text whose length is a multiple of 3 gets no leading ".".
        if (i > 0 && (uiLength - i) % 3 == 0)
            strOut += '.';
        strOut += _oText[i];
    }
    return strOut;
}

VM_CStandardLibrary::VM_CStandardLibrary(VM_CParser* _poParser) : m_poParser(_poParser)
{
    // The machine is given this object's address as the context of each native, so the library
    // must stay at the same place for as long as scripts can call them.
    if (m_poParser != nullptr)
        VM_fnLinkNatives(m_poParser, this, g_aoNatives);
}

// Unlinks nothing: the machine must not call these natives once the library is gone.
VM_CStandardLibrary::~VM_CStandardLibrary() = default;

// Creates the generator on first use and returns the same one from then on. Seeding happens only
// at creation; seeding at each call would restart the sequence.
CRandomUnique& VM_CStandardLibrary::m_fn_roGetRandom()
{
    // The clock seeds it, or the run's seed when the run is to be repeated.
    if (m_poRandom == nullptr)
    {
        m_poRandom = std::make_unique<CRandomUnique>();
        CRandom_fnSeedFromClock(*m_poRandom);
    }
    return *m_poRandom;
}

// The span refers to the constant table itself, which lives as long as the program, so callers may
// keep it.
std::span<const VM_SNative> VM_CStandardLibrary::s_fn_aoGetNatives()
{
    return g_aoNatives;
}
