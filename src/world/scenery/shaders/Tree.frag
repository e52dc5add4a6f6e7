// TreeBranch and TreeLeaf: the texel of the base map in the light the vertex got, alpha-tested
// against the tree's fade (the alpha reference the tree wrapper sets per level and billboard).
// Constants: uBaseMap with uMaps.x 1 when it is there; uAlphaTest as FixedFunction reads it
// (x the function, 0 always to 7 never, negative no test; y the reference 0..1).
in vec2 vUV;
in vec3 vLight;

uniform sampler2D uBaseMap;
uniform vec4 uMaps;
uniform vec2 uAlphaTest;

out vec4 oColor;

bool fnPasses(float _fAlpha)
{
    int iFunction = int(uAlphaTest.x + 0.5);
    if (uAlphaTest.x < -0.5 || iFunction == 0)
        return true;
    float fRef = uAlphaTest.y;
    if (iFunction == 1) return _fAlpha < fRef;
    if (iFunction == 2) return abs(_fAlpha - fRef) < 0.5 / 255.0;
    if (iFunction == 3) return _fAlpha <= fRef;
    if (iFunction == 4) return _fAlpha > fRef;
    if (iFunction == 5) return abs(_fAlpha - fRef) >= 0.5 / 255.0;
    if (iFunction == 6) return _fAlpha >= fRef;
    return false;
}

void main()
{
    vec4 vTexel = uMaps.x > 0.5 ? texture(uBaseMap, vUV) : vec4(1.0);
    if (!fnPasses(vTexel.a))
        discard;
    oColor = vec4(vTexel.rgb * vLight, vTexel.a);
}
