// Shader programs of the GPU device: compiled and linked from GLSL texts, with the driver's
// log in the report when it refuses one. Needs a current GL context.
#pragma once

// The linked program, or 0 after a report naming the stage refused and its log.
unsigned Plat_fnGlBuildProgram(const char* _szVertexSource, const char* _szFragmentSource);
