// The parse of the modelling tool's user-property texts into typed extra data.
#include "stage/UserProperties.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/StringFunctions.h"
#include "scene/ValueExtraData.h"
#include "stage/StringTokenizer.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace {

constexpr char g_szUserPropBuffer[] = "UserPropBuffer";
// The equal sign counts as a delimiter, so "width=12.5" and "width = 12.5" read alike. A string
// value ends at the first blank for the same reason.
constexpr char g_szDelimiters[] = " =\n\r\t";

// The number a text begins with (after an optional '+'), as atoi and atof read it without a
// locale; 0 when it begins with none or the number is out of range.
const char* fnSkipPlus(const std::string& _strText) { return _strText.c_str() + (_strText.rfind('+', 0) == 0 ? 1 : 0); }

// Read as a 64-bit number and then clamped: "3000000000" gives INT_MAX, "12abc" gives 12. Where
// from_chars finds no number, or one beyond 64 bits, it leaves the initial 0.
int fnTextToInt(const std::string& _strText)
{
    const char* szBegin = fnSkipPlus(_strText);
    long long llValue = 0;
    std::from_chars(szBegin, _strText.c_str() + _strText.size(), llValue);
    return llValue > INT_MAX ? INT_MAX : (llValue < INT_MIN ? INT_MIN : static_cast<int>(llValue));
}

float fnTextToFloat(const std::string& _strText)
{
    const char* szBegin = fnSkipPlus(_strText);
    float fValue = 0.0f;
    std::from_chars(szBegin, _strText.c_str() + _strText.size(), fValue);
    // from_chars also accepts words such as "inf" and "nan"; these become 0 here.
    return std::isfinite(fValue) ? fValue : 0.0f;
}

// The new object is named after the table's spelling, not the text's, so later lookups need not
// care how the modeller wrote it. The caller takes hold of it in a Scene_TPointer.
Scene_CExtraData* fnMakeExtraData(const StageBuilder_SUserProperty& _roProperty, const std::string& _strValue)
{
    switch (_roProperty.m_eType)
    {
    case StageBuilder_eUserProperty_None: return new Scene_CExtraData(_roProperty.m_szName);
    case StageBuilder_eUserProperty_Integer: return new Scene_CIntegerExtraData(_roProperty.m_szName, fnTextToInt(_strValue));
    case StageBuilder_eUserProperty_Float: return new Scene_CFloatExtraData(_roProperty.m_szName, fnTextToFloat(_strValue));
    case StageBuilder_eUserProperty_String: return new Scene_CStringExtraData(_roProperty.m_szName, _strValue);
    }
    VZ_REPORT("0", "unknown extra data type");
    return nullptr;
}

} // namespace

bool StageBuilder_ParseUserProperties(Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return true;
    // An object without the text has nothing to parse, which is no error.
    const std::string* pstrBuffer = _poObject->GetStringExtraData(g_szUserPropBuffer);
    if (pstrBuffer == nullptr)
        return true;
    // The tokenizer keeps its own copy of the text, so changing the object's extra data in the
    // loop does not disturb the reading.
    StringTokenizer kTokenizer(*pstrBuffer);
    while (!kTokenizer.IsAtEnd())
    {
        const std::string strToken = kTokenizer.NextToken(g_szDelimiters);
        // Moving past the delimiters now lets IsAtEnd tell below whether a value follows;
        // otherwise the trailing blank in "width = " would hide that there is none.
        kTokenizer.SkipDelimiters(g_szDelimiters);
        const StageBuilder_SUserProperty* poProperty = nullptr;
        for (const StageBuilder_SUserProperty& roProperty : g_aoUserProperties)
            if (Basic_fnStrEqualNoCase(strToken.c_str(), roProperty.m_szName))
            {
                poProperty = &roProperty;
                break;
            }
        // Equal signs, stray words and the values of names we do not know fall through here.
        if (poProperty == nullptr)
            continue;
        std::string strValue;
        if (poProperty->m_eType != StageBuilder_eUserProperty_None)
        {
            if (!VZ_CHECK(!kTokenizer.IsAtEnd(), Basic_fnFormat("can not read value of %s", poProperty->m_szName)))
                continue;
            // The value is consumed together with its name, so a value that equals a property name
            // is not taken for a property: "instance = building" sets instance and leaves building
            // alone.
            strValue = kTokenizer.NextToken(g_szDelimiters);
            kTokenizer.SkipDelimiters(g_szDelimiters);
        }
        const Scene_TPointer<Scene_CExtraData> spExtraData = fnMakeExtraData(*poProperty, strValue);
        // The old entry of the same name is removed before the new one is added, so when the text
        // names a property twice the last value stands. True lets a walk go on to the next object.
        auto fnReplace = [&spExtraData](Scene_CObject& _roObject) {
            _roObject.RemoveExtraData(spExtraData->GetName());
            _roObject.AddExtraData(spExtraData.get());
            return true;
        };
        // For a subtree property the same extra data pointer is handed to the visited objects; no
        // new one is made per object.
        if (poProperty->m_bWholeSubtree)
            _poObject->Walk(fnReplace);
        else
            fnReplace(*_poObject);
    }
    return true;
}

void StageBuilder_ReadUserPropsTree(Scene_CObject* _poTree)
{
    if (_poTree != nullptr)
        _poTree->Walk([](Scene_CObject& _roObject) { return StageBuilder_ParseUserProperties(&_roObject); });
}
