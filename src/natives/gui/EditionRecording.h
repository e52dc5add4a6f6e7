// What the natives that place containers record for the mouse edition: in edition mode, an
// editable container remembers the script line of the call that moved, sized or mounted it,
// so that the edition list can write its new position and size back into that line.
#pragma once

class Gui_CComponent;
class VM_CMemory;

enum Gui_EEditionCall
{
    Gui_eEditionCall_MoveTo,
    Gui_eEditionCall_StretchTo,
    Gui_eEditionCall_Mount,
};

// Records the calling script line of _poMemory for the component's edition record. Nothing
// for a component without an editable record, or a program without debug information; a line
// that cannot be read is reported and not recorded.
void Gui_fnRecordEditionCall(const VM_CMemory* _poMemory, Gui_CComponent* _poComponent, Gui_EEditionCall _eCall);
