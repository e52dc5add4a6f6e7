// The program-wide progress reporter.
#include "framework/ProgressReporter.h"

namespace {

// Keeps one unowned pointer to the installed reporter; setting replaces it, and getting answers
// null while none is installed.
GFProgressReporter* g_poProgressReporter = nullptr;

} // namespace

void GF_fnSetProgressReporter(GFProgressReporter* _poReporter)
{
    g_poProgressReporter = _poReporter;
}

GFProgressReporter* GF_fnGetProgressReporter()
{
    return g_poProgressReporter;
}
