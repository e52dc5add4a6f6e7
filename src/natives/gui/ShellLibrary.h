// The shell's natives: the menu scripts set and delete the shell's variables and markups, and
// have their texts expanded, with the shell as the natives' context.
#pragma once

#include "script/lib/NativeSupport.h"

#include <span>

class Gui_CShell;
class VM_CParser;

// Links the shell's natives with the shell as their context; nothing without a parser.
void Gui_fnRegisterShell(VM_CParser* _poParser, Gui_CShell* _poShell);

// The nine natives of the shell, in registration order.
std::span<const VM_SNative> Gui_fnGetShellNatives();
