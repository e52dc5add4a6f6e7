// RiderBump: the texel of the rider's composed texture in the light the vertex got, alpha-tested
// as FixedFunction does (uAlphaTest: x the function, 0 always to 7 never, negative no test; y the
// reference 0..1). Without a base map (uMaps.x 0) the rider is drawn in the light alone.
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
