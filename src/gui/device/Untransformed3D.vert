// Untransformed vertices of the 3D layer's lists: position through uTransform (world, view and
// projection in one, depth 0..1 mapped by vzClip), the vertex colour (white when the format has
// none, uHasColor 0) and the first texture coordinates passed on.
uniform mat4 uTransform;
uniform float uHasColor;
in vec3 aPosition;
in vec4 aColor;
in vec2 aTexCoord0;
out vec4 vColor;
out vec2 vTexCoord;
void main()
{
    gl_Position = vzClip(uTransform * vec4(aPosition, 1.0));
    vColor = uHasColor > 0.5 ? aColor : vec4(1.0);
    vTexCoord = aTexCoord0;
}
