// ShadowDepth: only what lies inside the tile of the map drawn (uShadowTile: left, right, top,
// bottom, 0 to 1 from the bottom) is written, so that a map never spills over its neighbours;
// alpha-tested geometry (uAlphaTest as FixedFunction reads it, alpha from the base map when
// uMaps.x is 1) casts the shadow of its texels only.
in vec2 vTarget;
in vec2 vUV;

uniform vec4 uShadowTile;
uniform sampler2D uBaseMap;
uniform vec4 uMaps;
uniform vec2 uAlphaTest;
uniform vec4 uMatDiffuse;

out vec4 oColor;

// Built for a draw's switches (VZ_SWITCHES), a variant leaves out what the draw does not need:
// the tile's test when the scissor keeps the draw to its tile (VZ_SCISSORED 1), the texture read
// and the alpha test when the draw's test cuts nothing out (VZ_CUTOUT 0). Without discard, the
// depth is written as the rasteriser computes it, with nothing to shade.
#ifndef VZ_SWITCHES
#define VZ_CUTOUT 1
#define VZ_SCISSORED 0
#endif

void main()
{
#if !VZ_SCISSORED
    vec2 vPlace = vTarget * 0.5 + 0.5;
    if (vPlace.x < uShadowTile.x || vPlace.x > uShadowTile.y || vPlace.y > uShadowTile.z || vPlace.y < uShadowTile.w)
        discard;
#endif
#if VZ_CUTOUT
    float fAlpha = uMatDiffuse.a;
    if (uMaps.x > 0.5)
        fAlpha *= texture(uBaseMap, vUV).a;
    // Greater and greater-or-equal are the tests foliage uses; any other keeps every texel.
    int iFunction = int(uAlphaTest.x + 0.5);
    if (uAlphaTest.x > -0.5 && ((iFunction == 4 && !(fAlpha > uAlphaTest.y)) || (iFunction == 6 && !(fAlpha >= uAlphaTest.y))))
        discard;
#endif
    oColor = vec4(1.0);
}
