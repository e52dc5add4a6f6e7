// The graphics answers: fixed, replaceable.
#include "platform/GraphicsAnswers.h"

namespace {
Plat_SGraphicsAnswers g_oAnswers;
}

// Returns a reference to the one shared object, so a later set shows through references already
// held.
const Plat_SGraphicsAnswers& Plat_fnGetGraphicsAnswers()
{
    return g_oAnswers;
}

void Plat_fnSetGraphicsAnswers(const Plat_SGraphicsAnswers& _roAnswers)
{
    g_oAnswers = _roAnswers;
}
