// The edition record of a container: the script lines that placed it, and the new lines its
// moves and resizes turn into. Its membership of the edition list is in
// ComponentDebugDataMembership.cpp.
#include "gui/ComponentDebugData.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "gui/Container.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Whether a path names the common data, whatever its case: those sources are shared by every
// screen, and their sizes are not written back.
bool fnIsCommonData(const std::string& _strPath)
{
    std::string strLower = _strPath;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which accented characters become where char is signed.
    std::transform(strLower.begin(), strLower.end(), strLower.begin(),
                   [](unsigned char _ucChar) { return static_cast<char>(std::tolower(_ucChar)); });
    return strLower.find("datacommon") != std::string::npos;
}

} // namespace

void Gui_SDebugDataDeleter::operator()(Gui_CComponentDebugData* _poDebugData) const
{
    // Runs the record's destructor, which takes an editable record off its edition list, so the
    // list must still exist at this point.
    delete _poDebugData;
}

Gui_TDebugDataPtr Gui_fnNewDebugData(Gui_CContainer* _poComponent, Gui_CMouseEditionList* _poList)
{
    // std::make_unique would return a pointer with the default deleter, hence the explicit new.
    return Gui_TDebugDataPtr(new Gui_CComponentDebugData(_poComponent, _poList));
}

// Both pointers are only borrowed. The record starts out not editable and joins the list through
// m_fn_vSetEditable.
Gui_CComponentDebugData::Gui_CComponentDebugData(Gui_CContainer* _poComponent, Gui_CMouseEditionList* _poList)
    : m_poComponent(_poComponent), m_poMouseEditionList(_poList)
{
}

void Gui_CComponentDebugData::m_fn_vSetEditMask(std::int32_t _iMask, bool _bOn)
{
    if (_bOn)
        m_iEditMask |= _iMask;
    else
        m_iEditMask &= ~_iMask;
    // Clearing a mask bit drops a pending update at once. Setting it again does not bring the
    // update back until m_fn_iComputeUpdates runs.
    m_iUpdateFlags &= m_iEditMask;
}

void Gui_CComponentDebugData::m_fn_vRecordMoveTo(std::int32_t _iLine, const char* _szFile, const char* _szText)
{
    if (m_iPositionLine != -1)
    {
        // The first line stays recorded, but the conflict keeps m_fn_iComputeUpdates from offering
        // a position update.
        m_bPositionConflict = 1;
        return;
    }
    m_iPositionLine = _iLine;
    m_strPositionFile = _szFile != nullptr ? _szFile : "";
    m_strPositionLineText = _szText != nullptr ? _szText : "";
}

void Gui_CComponentDebugData::m_fn_vRecordStretchTo(std::int32_t _iLine, const char* _szFile, const char* _szText)
{
    // Unlike the position, a later call simply replaces the earlier one, so the last StretchTo is
    // the line that gets patched.
    m_iSizeLine = _iLine;
    m_strSizeFile = _szFile != nullptr ? _szFile : "";
    m_strSizeLineText = _szText != nullptr ? _szText : "";
    m_bSizePatchable = fnIsCommonData(m_strSizeFile) ? 0 : 1;
}

void Gui_CComponentDebugData::m_fn_vRecordMount(std::int32_t _iLine, const char* _szFile)
{
    VZ_ASSERT(m_iMountLine == -1, "'mount component' already detected");
    m_iMountLine = _iLine;
    m_strMountFile = _szFile != nullptr ? _szFile : "";
}

int Gui_CComponentDebugData::m_fn_iComputeUpdates()
{
    // Rebuilt from zero on each call. The moved and resized marks stay set, so calling again gives
    // the same count.
    m_iUpdateFlags = 0;
    if (m_bMoved && !m_bPositionConflict && m_iPositionLine != -1)
        m_iUpdateFlags |= GUI_EDIT_MOVE;
    if (m_bResized && m_bSizePatchable && m_iSizeLine != -1)
        m_iUpdateFlags |= GUI_EDIT_STRETCH;
    m_iUpdateFlags &= m_iEditMask;
    return ((m_iUpdateFlags & GUI_EDIT_MOVE) != 0 ? 1 : 0) + ((m_iUpdateFlags & GUI_EDIT_STRETCH) != 0 ? 1 : 0);
}

// Relies on the flags left by the last m_fn_iComputeUpdates; _iUpdate runs from 0 to its result
// less one.
bool Gui_CComponentDebugData::m_fn_bPatchScriptLine(int _iUpdate, Gui_SEditionUpdate* _poUpdate) const
{
    if (!VZ_CHECK(_poUpdate != nullptr && m_poComponent != nullptr, "Gui : bad parameters (m_fn_vPatchScriptLine)"))
        return false;
    // The n-th set flag, the position first.
    bool bPosition = false;
    int iSeen = 0;
    // iSeen advances only past flags that are set. With both set, update 1 fails here (0 == 1) and
    // matches the size below (1 == 1); with the size alone, update 0 is the size.
    if ((m_iUpdateFlags & GUI_EDIT_MOVE) != 0 && iSeen++ == _iUpdate)
        bPosition = true;
    else if (!((m_iUpdateFlags & GUI_EDIT_STRETCH) != 0 && iSeen++ == _iUpdate))
    {
        VZ_REPORT("_iNum<m_fn_iComputeUpdates()", "Gui : bad parameters (m_fn_vPatchScriptLine)");
        return false;
    }
    const char* szCall = bPosition ? "MoveTo" : "StretchTo";
    const std::string& strText = bPosition ? m_strPositionLineText : m_strSizeLineText;
    const std::size_t uiCall = strText.find(szCall);
    // A failed search hands npos down the chain, so the single test on uiComma covers all three.
    const std::size_t uiOpen = uiCall == std::string::npos ? uiCall : strText.find('(', uiCall);
    const std::size_t uiComma = uiOpen == std::string::npos ? uiOpen : strText.find(',', uiOpen);
    if (uiComma == std::string::npos)
    {
        VZ_REPORT("pComma", Basic_fnFormat("Gui : no %s call to patch in line %d of %s", szCall,
                                           bPosition ? m_iPositionLine : m_iSizeLine,
                                           (bPosition ? m_strPositionFile : m_strSizeFile).c_str()));
        return false;
    }
    if (!VZ_CHECK(uiComma + 1 < static_cast<std::size_t>(DEF_GUI_MAX_SCRIPT_LINE), "buffer fuck\xe9"))
        return false;
    const float fFirst = bPosition ? m_poComponent->m_fn_fGetRelativeX() : m_poComponent->Gui_CComponent::m_fn_fGetWidth();
    const float fSecond = bPosition ? m_poComponent->m_fn_fGetRelativeY() : m_poComponent->Gui_CComponent::m_fn_fGetHeight();
    // Two floats of at most 42 characters each, plus the punctuation and line end, make 88, so 128
    // is enough.
    char acValues[128];
    std::snprintf(acValues, sizeof(acValues), "%.1f,%.1f);\n", static_cast<double>(fFirst), static_cast<double>(fSecond));
    // The output is written only once every check has passed; on false it is left untouched.
    _poUpdate->iLine = bPosition ? m_iPositionLine : m_iSizeLine;
    _poUpdate->strFile = bPosition ? m_strPositionFile : m_strSizeFile;
    // Keeps the indentation and first argument, and replaces all that follows the first comma:
    // "MoveTo(hBox, 10, 20);" moved to 12, 20 becomes "MoveTo(hBox,12.0,20.0);".
    _poUpdate->strText = strText.substr(0, uiComma + 1) + acValues;
    return true;
}
