// The check of typed reads that the game's tests turn on: an accessor read as an integer
// (iGet) of a float column, or as a float (fGet) of an integer column, is reported unless the
// caller marks the conversion as intended. The engine converts on purpose and its tests leave
// the check off; writes of the wrong type are refused by the column in every build. In builds
// without tests the check cannot be turned on, and costs one test of a flag per read.
#pragma once

#include "database/Cell.h"

#include <cstdint>

// Turns the check on or off (off at start); in builds without tests it stays off.
void DBS_fnSetAccessTypeCheck(bool _bOn);

// While one lives, typed reads convert without a report: the caller means the conversion (an
// integer read of a float column that truncates it on purpose).
class DBS_CIntendedConversion
{
public:
    DBS_CIntendedConversion();
    ~DBS_CIntendedConversion();
    DBS_CIntendedConversion(const DBS_CIntendedConversion&) = delete;
    DBS_CIntendedConversion& operator=(const DBS_CIntendedConversion&) = delete;
};

namespace DBS_AccessTypeCheck {

extern bool g_bOn;
extern int g_iNumIntended;

// Reports the read when its kind (EDATATYPE_Int or EDATATYPE_Float) is not the column's.
void ReportMismatch(const DBS_CCell& _roCell, std::int32_t _iReadBaseType, const char* _szJoin);

} // namespace DBS_AccessTypeCheck

// Called by the accessor on every typed read of a resolved cell.
inline void DBS_fnCheckReadType(const DBS_CCell* _poCell, std::int32_t _iReadBaseType, const char* _szJoin)
{
    if (DBS_AccessTypeCheck::g_bOn && DBS_AccessTypeCheck::g_iNumIntended == 0 && _poCell != nullptr)
        DBS_AccessTypeCheck::ReportMismatch(*_poCell, _iReadBaseType, _szJoin);
}
