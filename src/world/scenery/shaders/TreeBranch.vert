// TreeBranch: the trunk, branches, fronds and billboards of a tree. Places the vertex, bent by
// the tree's wind when the geometry carries wind data, and hands the fragment shader the light
// it gets: lit from its normal by the scene's lights, or the light the tree kit computed into its
// colours.
// Vertex data:
// - aTexCoord0: the texture coordinates;
// - aTexCoord1: x the wind matrix's index x 4, y the wind weight (0 rooted, 1 free); absent (0)
//   on geometry the wind does not bend here.
// Constants:
// - g_avTreeWind: per wind matrix, the offset a free vertex moves by (the tree kit's local wind
//   offsets; zero while no one sets them);
// - uLighting (x 1 when lit, w the number of lights), uAmbientLight, uLightPlace, uLightColor,
//   uHasNormals and uHasColors, as FixedFunction reads them.
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in vec2 aTexCoord0;
in vec2 aTexCoord1;

uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProj;
uniform float uHasNormals;
uniform float uHasColors;
uniform vec4 uLighting;
uniform vec3 uAmbientLight;
uniform vec4 uLightPlace[4];
uniform vec3 uLightColor[4];
uniform vec4 g_avTreeWind[4];

out vec2 vUV;
out vec3 vLight;

vec3 fnLight(vec3 _vNormal)
{
    vec3 vSum = uAmbientLight;
    for (int i = 0; i < int(uLighting.w + 0.5) && i < 4; ++i)
    {
        // Directional lights shine along xyz; point lights from their place.
        vec3 vTo = uLightPlace[i].w < 0.5 ? -uLightPlace[i].xyz : normalize(uLightPlace[i].xyz - (uWorld * vec4(aPosition, 1.0)).xyz);
        vSum += uLightColor[i] * max(dot(_vNormal, normalize(vTo)), 0.0);
    }
    return clamp(vSum, 0.0, 1.0);
}

void main()
{
    int iWind = clamp(int(aTexCoord1.x * 0.25 + 0.5), 0, 3);
    vec3 vPosition = aPosition + g_avTreeWind[iWind].xyz * aTexCoord1.y;
    if (uHasColors > 0.5)
        vLight = aColor.rgb;
    else if (uHasNormals > 0.5 && uLighting.x > 0.5)
        vLight = fnLight(normalize(mat3(uWorld) * aNormal));
    else
        vLight = vec3(1.0);
    vUV = aTexCoord0;
    gl_Position = vzClip(uProj * (uView * (uWorld * vec4(vPosition, 1.0))));
}
