// The dome light's irradiance and sun handed to the lighting shaders.
#pragma once

class DomeLight;

// Publishes the dome's constants (and the sun's direction and colours) as the renderer's global
// shader constants when dome lights are drawn.
void World_fnSetDomeLightShaderConstants(const DomeLight& _roDome);
