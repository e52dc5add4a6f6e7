// Gui_CMouseEditionList: the containers a screen designer may move and resize, and the script
// lines their changes turn into. Recording collects the new lines, sorted by file and line;
// saving writes them into the script sources, keeping each old source as a backup.
#pragma once

#include "gui/ComponentDebugData.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int DEF_GUI_MAX_UPDATES = 256;
// What saving appends to every line it writes.
constexpr const char* GUI_EDITION_MARKER = " // modified by edition\n";

// Line _iLine (from 1) of a script source, without its line end, into *_pstrLine; false,
// reported, when the file cannot be read, has no such line, or the line holds 1024 characters
// or more.
bool Gui_fnReadScriptLine(const char* _szFile, std::int32_t _iLine, std::string* _pstrLine);

class Gui_CMouseEditionList
{
public:
    Gui_CMouseEditionList() = default;
    Gui_CMouseEditionList(const Gui_CMouseEditionList&) = delete;
    Gui_CMouseEditionList& operator=(const Gui_CMouseEditionList&) = delete;

    void m_fn_vAdd(Gui_CComponentDebugData* _poDebugData);
    void m_fn_vRemove(Gui_CComponentDebugData* _poDebugData);
    const std::vector<Gui_CComponentDebugData*>& m_fn_roGetEditable() const { return m_apoEditable; }

    // Adds the updates of every editable container; an update of a line already recorded
    // replaces its text. Updates past the 256th are refused (reported).
    void m_fn_vRecordUpdates();
    // Writes the recorded lines into their sources and empties the records. Each source is
    // first copied to "<file>.<time>~" and then replaced whole by its new text; a source that
    // cannot be read, or has no line where a record points, is reported and left as it is.
    void m_fn_vSaveUpdates();

    int m_fn_iGetNumUpdates() const { return m_iNumUpdates; }
    const Gui_SEditionUpdate& m_fn_roGetUpdate(int _iIndex) const { return m_asUpdates[static_cast<std::size_t>(_iIndex)]; }

private:
    // Inserts in order or replaces an equal record; false when the table is full.
    bool m_fn_bAddUpdate(const Gui_SEditionUpdate& _roUpdate);
    void m_fn_vLogUpdates() const;
    // Writes the records [_iFirst, _iEnd) of one file.
    void m_fn_vSaveFile(int _iFirst, int _iEnd, std::int64_t _iTime);

    std::vector<Gui_CComponentDebugData*> m_apoEditable;
    std::array<Gui_SEditionUpdate, DEF_GUI_MAX_UPDATES> m_asUpdates;
    int m_iNumUpdates = 0;
};
