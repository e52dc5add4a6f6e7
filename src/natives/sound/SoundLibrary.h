// The sound script library: the natives through which the menu scripts play music, interface
// sounds and streams and set the volumes, each with the sound device as its context. They work
// on whatever device exists, the silent one included, which answers neutral values.
#pragma once

#include "script/lib/NativeSupport.h"

#include <span>

class Sound_Multi_API;
class VM_CParser;

// Links every native with the device as context; nothing without a parser or a device. Called
// again with another device (the window's, after the silent one), the natives follow it quietly.
void Sound_fnRegisterScriptFunctions(VM_CParser* _poParser, Sound_Multi_API* _poDevice);

// Every native in registration order.
std::span<const VM_SNative> Sound_fnGetNatives();
