// A colour with alpha, each channel 0 to 1.
#pragma once

class Scene_CColor
{
public:
    bool operator==(const Scene_CColor&) const = default;

    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};
