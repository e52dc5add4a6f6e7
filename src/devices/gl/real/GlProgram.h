// Shader programs of the GPU device: compiled and linked from GLSL texts, with the driver's
// log in the report when it refuses one. Needs a current GL context.
#pragma once

// The linked program, or 0 after a report naming the stage refused and its log.
// The vertex inputs named in _pszInputs (when given) take the locations of their places.
unsigned Plat_fnGlBuildProgram(const char* _szVertexSource, const char* _szFragmentSource,
                               const char* const* _pszInputs = nullptr, int _iNumInputs = 0);
