// The race client's script library, empty until the client comes.
#include "natives/race/ClientLibrary.h"

InRaceClient_Library::InRaceClient_Library(VM_CParser* _poParser)
{
    if (_poParser != nullptr)
        VM_fnLinkNatives(_poParser, this, s_fn_aoGetNatives());
}

std::span<const VM_SNative> InRaceClient_Library::s_fn_aoGetNatives()
{
    return {};
}
