// What the manager base asks of the processes above it (the two that every mode has, the
// season programme's steps of the calendar rebuild), answered with the classes of the
// results and season libraries.
#pragma once

#include "manager/base/GameManager_Abstract.h"

const GM2_SProcessHooks& GM2_fnGetProcessHooks();
