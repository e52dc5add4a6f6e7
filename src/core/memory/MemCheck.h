// The report site of the memory area: the condition text is given, because the memory
// reports have always shown the condition as the allocator's own code spelled it.
#pragma once

#include "core/basic/Assert.h"

// True when the condition holds; otherwise reports it with the given text and gives false.
#define MEM_CHECK(cond, szCondition, msg) ((cond) ? true : (VZ_REPORT((szCondition), (msg)), false))
