// What the libraries of natives are written with: their registration tables (the row, the
// argument reader and the dispatch are in script/vm/NativeCall.h), their linking, and the
// script location that their log lines carry.
#pragma once

#include "core/value/NetArgument.h"
#include "script/vm/ExternalFunction.h"
#include "script/vm/NativeCall.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class Net_CMessageReceiver;
class Net_CReceiverDirectory;
class VM_CMemory;
class VM_CParser;

// Links every native of the table, in table order, with _pContext as its context: the machine
// calls each through the dispatch with its row.
void VM_fnLinkNatives(VM_CParser* _poParser, void* _pContext, std::span<const VM_SNative> _aoNatives);
// The same for a library whose context is replaced (a device made again): a native linked
// already takes the new context without the report of a second link; the others are linked.
void VM_fnRelinkNatives(VM_CParser* _poParser, void* _pContext, std::span<const VM_SNative> _aoNatives);
// The row of that name in the table, or null.
const VM_SNative* VM_fnFindNative(std::span<const VM_SNative> _aoNatives, const char* _szName);

// The next log line is attributed to the calling script's current file and line (an empty
// name and line 0 without debug information), unless a location is pending already.
void VM_fnHoldScriptLocation(const VM_CMemory* _poMemory);

// The signature of a native (VM_NativeFunction), for defining one: every native receives the
// same four parameters whether it uses them or not, its arguments as the reader oArgs.
#define VM_NATIVE(name)                                                                               \
    bool name([[maybe_unused]] void* _pContext, [[maybe_unused]] VM_CMemory* pMemory,                 \
              [[maybe_unused]] const VM_CNativeArgs& oArgs, [[maybe_unused]] Net_CArgument* _poResult)
