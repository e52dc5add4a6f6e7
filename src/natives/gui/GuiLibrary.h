// The natives of the GUI script library; for now those that make and delete components, and
// "Gui_Post", which every script send to a component compiles to.
#pragma once

#include "script/lib/NativeSupport.h"

#include <span>

// The natives in registration order. Their context is the Gui_CVMManager that links them.
std::span<const VM_SNative> Gui_fnGetNatives();
