// The program's GLSL library: the programs of the "Shaders/" folder below a root, attached to
// the current renderer's shader registry (which holds "FixedFunction").
#pragma once

#include <string>
#include <vector>

// The library's folder below a root.
std::string TQ_ShaderLib_GetFolder(const std::string& _strRoot);
// Keeps the root and attaches every program of its folder to the current renderer. False,
// reported "Impossible de charger la bibliotheque de shader sur <folder>!", without a renderer,
// without the folder or when it holds no program the renderer takes.
bool TQ_ShaderLib_Init(const std::string& _strRoot);
bool TQ_ShaderLib_IsInitialized();
const std::string& TQ_ShaderLib_GetRoot();
// The names the last start attached.
const std::vector<std::string>& TQ_ShaderLib_GetPrograms();
// Forgets the library: the renderer keeps the programs it holds until it goes.
void TQ_ShaderLib_Release();
