// FixedFunction: lighting, textures, fog and alpha test as the scene's properties set them.
// Constants:
// - uLighting: x 1 when lit; y the vertex colours' use (0 ignored, 1 emissive, 2 ambient and
//   diffuse); z 1 with specular; w the number of lights (0 to 4).
// - uMatAmbient, uMatDiffuse (alpha in w), uMatSpecular (shininess in w), uMatEmissive.
// - uAmbientLight; per light uLightPlace (xyz direction it shines along, w 0; or position,
//   w 1), uLightColor, uLightAttenuation (constant, linear, quadratic); uEye.
// - uMaps: 1 for each of base, dark, detail, glow present; uDecal: x 1 with a decal map, y the
//   base map's apply mode (0 replace, 1 decal, 2 modulate).
// - uAlphaTest: x the function (0 always, 1 less, 2 equal, 3 less-equal, 4 greater, 5 not
//   equal, 6 greater-equal, 7 never; negative: no test), y the reference 0..1.
// - uFog: x 1 with fog, y the function (0 view depth, 1 range squared, 2 vertex alpha), z its
//   start and w its end distance; uFogColor.
// The receiving variant (VZ_RECEIVE_SHADOWS) darkens light 0, the main light when uShadowLight
// is 1, where the shadow atlas (uShadowMap, a depth texture compared in light space) says it
// is hidden: its part is multiplied by the shadow colour. Globals:
// - g_amLight: per shadow map, world to atlas texture space (u, v from the top, depth), each
//   applied to a row vector; g_vSplitDepth: the view depth each map reaches to;
//   g_vShadowTexelSize; g_vShadowData: the shadow colour and, in w, the number of maps.
// - cAr, cAg, cAb, cBr, cBg, cBb, cC: the ambient light of the other directional lights as
//   spherical harmonics (cC.w 1 once they were given); they then stand for those lights.
in vec3 vWorldPosition;
in vec3 vWorldNormal;
in vec4 vColor;
in vec2 vBaseUV;
in vec2 vDarkUV;
in vec2 vDetailUV;
in vec2 vGlowUV;
in vec2 vDecalUV;
in float vViewDepth;

uniform sampler2D uBaseMap;
uniform sampler2D uDarkMap;
uniform sampler2D uDetailMap;
uniform sampler2D uGlowMap;
uniform sampler2D uDecalMap;

uniform vec4 uLighting;
uniform vec3 uMatAmbient;
uniform vec4 uMatDiffuse;
uniform vec4 uMatSpecular;
uniform vec3 uMatEmissive;
uniform vec3 uAmbientLight;
uniform vec4 uLightPlace[4];
uniform vec3 uLightColor[4];
uniform vec3 uLightAttenuation[4];
uniform vec3 uEye;
uniform vec4 uMaps;
uniform vec2 uDecal;
uniform vec2 uAlphaTest;
uniform vec4 uFog;
uniform vec3 uFogColor;
#ifdef VZ_RECEIVE_SHADOWS
uniform sampler2DShadow uShadowMap;
uniform float uShadowLight;
uniform mat4 g_amLight[4];
uniform vec4 g_vSplitDepth;
uniform vec2 g_vShadowTexelSize;
uniform vec4 g_vShadowData;
uniform vec4 cAr;
uniform vec4 cAg;
uniform vec4 cAb;
uniform vec4 cBr;
uniform vec4 cBg;
uniform vec4 cBb;
uniform vec4 cC;

// 1 where the main light reaches the point, 0 in its shadow (blended over the texels around).
float fnLightReaches()
{
    int iMaps = int(g_vShadowData.w + 0.5);
    int iMap = 0;
    while (iMap < iMaps - 1 && vViewDepth > g_vSplitDepth[iMap])
        ++iMap;
    if (iMaps <= 0 || vViewDepth > g_vSplitDepth[iMaps - 1])
        return 1.0;
    vec4 vCoord = vec4(vWorldPosition, 1.0) * g_amLight[iMap];
    // A little less than the depth drawn, so that a surface does not shadow itself.
    return texture(uShadowMap, vec3(vCoord.xy, vCoord.z - 0.0015));
}

vec3 fnAmbientHarmonics(vec3 _vNormal)
{
    vec4 vN = vec4(_vNormal, 1.0);
    vec3 vLinear = vec3(dot(cAr, vN), dot(cAg, vN), dot(cAb, vN));
    vec4 vB = _vNormal.xyzz * _vNormal.yzzx;
    vec3 vQuadratic = vec3(dot(cBr, vB), dot(cBg, vB), dot(cBb, vB));
    vec3 vLast = cC.rgb * (_vNormal.x * _vNormal.x - _vNormal.y * _vNormal.y);
    return max(vLinear + vQuadratic + vLast, vec3(0.0));
}
#endif

out vec4 oColor;

// The switches: the constants above, or in a variant built for one set of them (VZ_SWITCHES),
// those values fixed, so that only the work they ask for is done.
#ifdef VZ_SWITCHES
const vec4 kLighting = vec4(float(VZ_LIT), float(VZ_COLORS), float(VZ_SPECULAR), float(VZ_LIGHTS));
const vec4 kMaps = vec4(VZ_MAPS);
const vec2 kDecal = vec2(float(VZ_DECAL), float(VZ_APPLY));
const float kAlphaFunction = float(VZ_ALPHA_TEST);
const vec2 kFog = vec2(float(VZ_FOG), float(VZ_FOG_FUNCTION));
#else
#define kLighting uLighting
#define kMaps uMaps
#define kDecal uDecal
#define kAlphaFunction uAlphaTest.x
#define kFog uFog.xy
#endif
// A variant may fix the kind of each light (VZ_POINT_LIGHTS, bit i: light i is a point light,
// else a directional one), whether light 0 is the shadowed one and whether the harmonics stand
// for the other directional lights, so that a light's unused way is not computed.
#ifdef VZ_POINT_LIGHTS
#define kPointLight(i) (((VZ_POINT_LIGHTS >> (i)) & 1) != 0)
#define kShadowLight (VZ_SHADOW_LIGHT != 0)
#define kHarmonics (VZ_HARMONICS != 0)
#else
#define kPointLight(i) (uLightPlace[i].w >= 0.5)
#define kShadowLight (uShadowLight > 0.5)
#define kHarmonics (cC.w > 0.5)
#endif

bool fnPasses(float _fAlpha)
{
    int iFunction = int(kAlphaFunction + 0.5);
    if (kAlphaFunction < -0.5 || iFunction == 0)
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
    vec3 vEmissive = uMatEmissive;
    vec3 vAmbient = uMatAmbient;
    vec3 vDiffuse = uMatDiffuse.rgb;
    float fAlpha = uMatDiffuse.a;
    int iColors = int(kLighting.y + 0.5);
    if (iColors == 1)
    {
        vEmissive = vColor.rgb;
        // Unlit, a vertex passes its whole colour on, alpha included (the sea's depth).
        if (kLighting.x < 0.5)
            fAlpha = vColor.a;
    }
    else if (iColors == 2)
    {
        vAmbient = vColor.rgb;
        vDiffuse = vColor.rgb;
        fAlpha = vColor.a;
    }

    vec3 vLit;
    vec3 vSpecular = vec3(0.0);
    if (kLighting.x > 0.5)
    {
        vec3 vNormal = normalize(vWorldNormal);
        vec3 vLight = uAmbientLight * vAmbient;
        int iLights = int(kLighting.w + 0.5);
#ifdef VZ_RECEIVE_SHADOWS
        bool bHarmonics = kHarmonics;
        if (bHarmonics)
            vLight += fnAmbientHarmonics(vNormal) * vDiffuse;
        float fReaches = kShadowLight ? fnLightReaches() : 1.0;
        vec3 vShadowed = mix(g_vShadowData.rgb, vec3(1.0), fReaches);
#endif
        for (int i = 0; i < 4; ++i)
        {
            if (i >= iLights)
                break;
            vec3 vShade = vec3(1.0);
#ifdef VZ_RECEIVE_SHADOWS
            // The other directional lights are in the harmonics once these are given.
            if (bHarmonics && !kPointLight(i) && !(i == 0 && kShadowLight))
                continue;
            if (i == 0 && kShadowLight)
                vShade = vShadowed;
#endif
            vec3 vToLight;
            float fAttenuation = 1.0;
            if (!kPointLight(i))
                vToLight = -normalize(uLightPlace[i].xyz);
            else
            {
                vec3 vOffset = uLightPlace[i].xyz - vWorldPosition;
                float fDistance = length(vOffset);
                vToLight = fDistance > 0.0 ? vOffset / fDistance : vec3(0.0);
                vec3 vA = uLightAttenuation[i];
                fAttenuation = 1.0 / max(vA.x + vA.y * fDistance + vA.z * fDistance * fDistance, 1e-6);
            }
            float fLambert = max(dot(vNormal, vToLight), 0.0);
            vLight += uLightColor[i] * vShade * vDiffuse * fLambert * fAttenuation;
            if (kLighting.z > 0.5 && fLambert > 0.0)
            {
                vec3 vHalf = normalize(vToLight + normalize(uEye - vWorldPosition));
                vSpecular += uLightColor[i] * vShade * uMatSpecular.rgb * pow(max(dot(vNormal, vHalf), 0.0), uMatSpecular.w) *
                             fAttenuation;
            }
        }
        vLit = vEmissive + vLight;
    }
    else
        // Unlit: the emissive colour, or the diffuse one when there is no emissive part.
        vLit = iColors == 1 ? vEmissive : (any(greaterThan(vEmissive, vec3(0.0))) ? vEmissive : vDiffuse);

    vec4 vResult = vec4(clamp(vLit, 0.0, 1.0), fAlpha);
    if (kMaps.x > 0.5)
    {
        vec4 vTexel = texture(uBaseMap, vBaseUV);
        int iApply = int(kDecal.y + 0.5);
        if (iApply == 0)
            vResult = vTexel;
        else if (iApply == 1)
            vResult = vec4(mix(vResult.rgb, vTexel.rgb, vTexel.a), vResult.a);
        else
            vResult *= vTexel;
    }
    if (kMaps.y > 0.5)
        vResult.rgb *= texture(uDarkMap, vDarkUV).rgb;
    if (kMaps.z > 0.5)
        vResult.rgb *= 2.0 * texture(uDetailMap, vDetailUV).rgb;
    if (kDecal.x > 0.5)
    {
        vec4 vDecal = texture(uDecalMap, vDecalUV);
        vResult.rgb = mix(vResult.rgb, vDecal.rgb, vDecal.a);
    }
    if (kMaps.w > 0.5)
        vResult.rgb += texture(uGlowMap, vGlowUV).rgb;
    vResult.rgb = clamp(vResult.rgb + vSpecular, 0.0, 1.0);

    if (!fnPasses(vResult.a))
        discard;

    if (kFog.x > 0.5)
    {
        int iFunction = int(kFog.y + 0.5);
        float fFog;
        if (iFunction == 2)
            fFog = 1.0 - vColor.a;
        else if (iFunction == 1)
        {
            float fRange = dot(vWorldPosition - uEye, vWorldPosition - uEye);
            fFog = (fRange - uFog.z * uFog.z) / max(uFog.w * uFog.w - uFog.z * uFog.z, 1e-6);
        }
        else
            fFog = (vViewDepth - uFog.z) / max(uFog.w - uFog.z, 1e-6);
        vResult.rgb = mix(vResult.rgb, uFogColor, clamp(fFog, 0.0, 1.0));
    }
    oColor = vResult;
}
