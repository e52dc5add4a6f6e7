// InRaceClient_Library: the natives through which the in-race screens act on the 3D race
// client. The client is not part of the program yet: the library registers in its place in the
// linking order and holds no native until the client comes.
#pragma once

#include "script/lib/NativeSupport.h"

#include <span>

class VM_CParser;

class InRaceClient_Library
{
public:
    // Links the natives with the library as their context (none without a parser).
    explicit InRaceClient_Library(VM_CParser* _poParser);

    // Every native in registration order.
    static std::span<const VM_SNative> s_fn_aoGetNatives();
};
