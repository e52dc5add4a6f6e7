// How the 3D drawing layer reports a condition that does not hold: under the expression the
// report is known by, as an assertion or as a warning.
#pragma once

#include "core/basic/Assert.h"

#include <source_location>
#include <string>

// Reports when _bHolds is false; answers _bHolds.
inline bool Draw3D_fnHolds(bool _bHolds, const char* _szExpression, const std::string& _strMessage, bool _bWarning = false,
                           const std::source_location _oWhere = std::source_location::current())
{
    if (!_bHolds)
        Assert_fnRaise(_bWarning ? Assert_eType_Warning : Assert_eType_Assert, static_cast<int>(_oWhere.line()),
                       _oWhere.file_name(), _szExpression, _strMessage.c_str());
    return _bHolds;
}
