// FixedFunction: what a scene's geometry is drawn with when it names no program of its own.
// Places the vertex (uWorld, then uView, then uProj, as the game's row-vector matrices), hands
// the fragment shader the world normal and place, the vertex colour, the texture coordinates
// each map reads (uMapUVSets: base, dark, detail, glow; uDecalUVSet) and the view depth for fog.
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in vec2 aTexCoord0;
in vec2 aTexCoord1;
in vec2 aTexCoord2;
in vec2 aTexCoord3;

uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uMapUVSets;
uniform float uDecalUVSet;
// 1 when the vertices carry normals, colours.
uniform float uHasNormals;
uniform float uHasColors;

out vec3 vWorldPosition;
out vec3 vWorldNormal;
out vec4 vColor;
out vec2 vBaseUV;
out vec2 vDarkUV;
out vec2 vDetailUV;
out vec2 vGlowUV;
out vec2 vDecalUV;
out float vViewDepth;
// The depth pre-pass and the shaded pass draw the same depths whichever variant they use.
invariant gl_Position;

vec2 fnUV(float _fSet)
{
    if (_fSet < 0.5)
        return aTexCoord0;
    if (_fSet < 1.5)
        return aTexCoord1;
    if (_fSet < 2.5)
        return aTexCoord2;
    return aTexCoord3;
}

void main()
{
    vec4 vWorld = uWorld * vec4(aPosition, 1.0);
    vec4 vView = uView * vWorld;
    vWorldPosition = vWorld.xyz;
    vWorldNormal = uHasNormals > 0.5 ? mat3(uWorld) * aNormal : vec3(0.0);
    vColor = uHasColors > 0.5 ? aColor : vec4(1.0);
    vBaseUV = fnUV(uMapUVSets.x);
    vDarkUV = fnUV(uMapUVSets.y);
    vDetailUV = fnUV(uMapUVSets.z);
    vGlowUV = fnUV(uMapUVSets.w);
    vDecalUV = fnUV(uDecalUVSet);
    vViewDepth = vView.z;
    gl_Position = vzClip(uProj * vView);
}
