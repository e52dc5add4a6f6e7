// Screen-space triangles of the menus: pre-transformed vertices in frame pixels, a pixel's
// centre at a whole coordinate (the original's convention), y growing downwards; z is depth
// in 0..1. Reads uFrameSize (the frame in pixels).
#version 330 core

layout(location = 0) in vec4 aPosition; // x, y, z, rhw
layout(location = 1) in vec4 aColor;    // the vertex's 0xAARRGGBB, as red, green, blue, alpha
layout(location = 2) in vec2 aTexCoord; // v = 0 is the picture's top row

uniform vec2 uFrameSize;

out vec4 vColor;
out vec2 vTexCoord;

void main()
{
    // x = -0.5 is the left edge of pixel 0, so the half pixel moves edges onto pixel borders.
    vec2 oNormalised = (aPosition.xy + 0.5) / uFrameSize * 2.0 - 1.0;
    gl_Position = vec4(oNormalised.x, -oNormalised.y, aPosition.z * 2.0 - 1.0, 1.0);
    vColor = aColor;
    vTexCoord = aTexCoord;
}
