// The colour of the 3D layer's lists: the texture (white when uHasTexture is 0) and the vertex
// colour combined as the material's stage 0 says, uColorOp for colour and uAlphaOp for alpha
// (0 the texture, 1 the colour, 2 their product, 3 twice their product, 4 the colour kept).
uniform sampler2D uTexture;
uniform float uHasTexture;
uniform float uColorOp;
uniform float uAlphaOp;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 oColor;
vec4 combine(float op, vec4 t, vec4 c)
{
    if (op < 0.5) return t;
    if (op < 1.5) return c;
    if (op < 2.5) return t * c;
    if (op < 3.5) return min(2.0 * t * c, vec4(1.0));
    return c;
}
void main()
{
    vec4 t = uHasTexture > 0.5 ? texture(uTexture, vTexCoord) : vec4(1.0);
    oColor = vec4(combine(uColorOp, t, vColor).rgb, combine(uAlphaOp, t, vColor).a);
}
