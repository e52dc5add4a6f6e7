// Reports of the menu engine whose message carries values: formatted into a bounded buffer,
// then raised at the caller's line as an assertion or a warning.
#pragma once

#include "core/basic/Assert.h"

#include <cstdio>

template <typename... TArgs>
void Menu_fnReportf(int _iType, int _iLine, const char* _szFile, const char* _szCondition, const char* _szFormat,
                    TArgs... _args)
{
    char szMessage[1200];
    std::snprintf(szMessage, sizeof(szMessage), _szFormat, _args...);
    Assert_fnRaise(_iType, _iLine, _szFile, _szCondition, szMessage);
}

#define MENU_REPORTF(cond, ...) Menu_fnReportf(Assert_eType_Assert, __LINE__, __FILE__, cond, __VA_ARGS__)
#define MENU_WARNF(cond, ...) Menu_fnReportf(Assert_eType_Warning, __LINE__, __FILE__, cond, __VA_ARGS__)
