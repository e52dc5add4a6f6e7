// Gui_CComponentDebugData: the edition record a container carries in edition mode. It
// remembers from which script lines the container's position, size and mount were set, whether
// the screen designer moved or resized it since, and turns those changes into new script lines
// for the edition list (MouseEditionList.h) to write back.
#pragma once

#include "gui/Component.h"

#include <cstdint>
#include <string>

class Gui_CContainer;
class Gui_CMouseEditionList;

// A new edition record of a container, bound to the list.
Gui_TDebugDataPtr Gui_fnNewDebugData(Gui_CContainer* _poComponent, Gui_CMouseEditionList* _poList);

// The longest script line edition reads or writes, its line end excluded, is one less.
constexpr int DEF_GUI_MAX_SCRIPT_LINE = 1024;

// The bits of the edit mask and of the update flags.
constexpr std::int32_t GUI_EDIT_MOVE = 1;
constexpr std::int32_t GUI_EDIT_STRETCH = 2;

// One line to write: where, and its new text (with its line end).
struct Gui_SEditionUpdate
{
    std::int32_t iLine = 0;
    std::string strFile;
    std::string strText;
};

class Gui_CComponentDebugData
{
public:
    // Every line -1, flags 0, everything editable, the size patchable.
    Gui_CComponentDebugData(Gui_CContainer* _poComponent, Gui_CMouseEditionList* _poList);
    // An editable record leaves the edition list.
    ~Gui_CComponentDebugData();
    Gui_CComponentDebugData(const Gui_CComponentDebugData&) = delete;
    Gui_CComponentDebugData& operator=(const Gui_CComponentDebugData&) = delete;

    Gui_CContainer* m_fn_poGetComponent() const { return m_poComponent; }
    Gui_CMouseEditionList* m_fn_poGetList() const { return m_poMouseEditionList; }

    // Joins or leaves the edition list when the flag changes (defined with the list).
    void m_fn_vSetEditable(bool _bEditable);
    bool m_fn_bIsEditable() const { return m_bEditable != 0; }
    // Turns the mask bits on or off; the update flags keep only the allowed bits.
    void m_fn_vSetEditMask(std::int32_t _iMask, bool _bOn);
    std::int32_t m_fn_iGetEditMask() const { return m_iEditMask; }
    std::int32_t m_fn_iGetUpdateFlags() const { return m_iUpdateFlags; }

    // The script lines that placed the container. The first MoveTo is kept; a second one marks
    // a conflict (the line would not say where the container ends up). Every StretchTo is
    // kept. A mount is recorded once.
    void m_fn_vRecordMoveTo(std::int32_t _iLine, const char* _szFile, const char* _szText);
    void m_fn_vRecordStretchTo(std::int32_t _iLine, const char* _szFile, const char* _szText);
    void m_fn_vRecordMount(std::int32_t _iLine, const char* _szFile);

    void m_fn_vSetMoved() { m_bMoved = 1; }
    void m_fn_vSetResized() { m_bResized = 1; }
    bool m_fn_bIsMoved() const { return m_bMoved != 0; }
    bool m_fn_bIsResized() const { return m_bResized != 0; }
    bool m_fn_bHasPositionConflict() const { return m_bPositionConflict != 0; }
    bool m_fn_bIsSizePatchable() const { return m_bSizePatchable != 0; }
    std::int32_t m_fn_iGetPositionLine() const { return m_iPositionLine; }
    std::int32_t m_fn_iGetSizeLine() const { return m_iSizeLine; }
    std::int32_t m_fn_iGetMountLine() const { return m_iMountLine; }
    const std::string& m_fn_strGetMountFile() const { return m_strMountFile; }

    // The number of lines to write (0, 1 or 2): the position when moved, without conflict and
    // with a known line; the size when resized, patchable and with a known line.
    int m_fn_iComputeUpdates();
    // The n-th update (position first) as a new line; false, reported, when the recorded line
    // does not hold the call, its "(" and a "," after it, or its kept part would be 1024
    // characters or more.
    bool m_fn_bPatchScriptLine(int _iUpdate, Gui_SEditionUpdate* _poUpdate) const;

private:
    Gui_CContainer* m_poComponent;
    std::int32_t m_bEditable = 0;
    std::int32_t m_iUpdateFlags = 0;
    std::int32_t m_iEditMask = GUI_EDIT_MOVE | GUI_EDIT_STRETCH;
    std::string m_strMountFile;
    std::int32_t m_iMountLine = -1;
    std::string m_strSizeFile;
    std::string m_strSizeLineText;
    std::int32_t m_iSizeLine = -1;
    std::int32_t m_bResized = 0;
    std::int32_t m_bSizePatchable = 1;
    std::string m_strPositionFile;
    std::string m_strPositionLineText;
    std::int32_t m_iPositionLine = -1;
    std::int32_t m_bMoved = 0;
    std::int32_t m_bPositionConflict = 0;
    Gui_CMouseEditionList* m_poMouseEditionList;
};
