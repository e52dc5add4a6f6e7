// TreeLeaf: the leaf cards of a tree. Every card's four vertices sit at its centre; each is moved
// to its corner by the leaf table (the corners the tree kit turned to the camera and rocks in the
// wind), scaled by its level's size, then bent by the tree's wind like the branches.
// Vertex data:
// - aTexCoord0: the corner's place in the composite map;
// - aTexCoord1: x the wind matrix's index x 4, y the wind weight (zeros without shader wind);
// - aTexCoord2: x the card's leaf-table index x 4 + the corner (0 to 3), y the level's size.
// Constants:
// - u_vLeafTable: 32 corners (x, y, z, 0), four per table entry, copied from the tree kit just
//   before the cards are drawn;
// - g_avTreeWind, and the lighting constants, as TreeBranch reads them.
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in vec2 aTexCoord0;
in vec2 aTexCoord1;
in vec2 aTexCoord2;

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
uniform vec4 u_vLeafTable[32];

out vec2 vUV;
out vec3 vLight;

void main()
{
    int iCorner = clamp(int(aTexCoord2.x + 0.5), 0, 31);
    int iWind = clamp(int(aTexCoord1.x * 0.25 + 0.5), 0, 3);
    vec3 vPosition = aPosition + u_vLeafTable[iCorner].xyz * aTexCoord2.y + g_avTreeWind[iWind].xyz * aTexCoord1.y;
    if (uHasColors > 0.5)
        vLight = aColor.rgb;
    else if (uHasNormals > 0.5 && uLighting.x > 0.5)
    {
        vec3 vNormal = normalize(mat3(uWorld) * aNormal);
        vec3 vSum = uAmbientLight;
        for (int i = 0; i < int(uLighting.w + 0.5) && i < 4; ++i)
            vSum += uLightColor[i] * max(dot(vNormal, normalize(-uLightPlace[i].xyz)), 0.0);
        vLight = clamp(vSum, 0.0, 1.0);
    }
    else
        vLight = vec3(1.0);
    vUV = aTexCoord0;
    gl_Position = vzClip(uProj * (uView * (uWorld * vec4(vPosition, 1.0))));
}
