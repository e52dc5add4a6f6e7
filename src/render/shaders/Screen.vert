// Screen: rectangles in pixels from the top left of the target (uTargetSize), a pixel's
// edges at whole coordinates, so a rectangle from x to x + w covers pixels x to x + w - 1.
in vec3 aPosition;
in vec4 aColor;
in vec2 aTexCoord0;

uniform vec2 uTargetSize;

out vec4 vColor;
out vec2 vUV;

void main()
{
    vColor = aColor;
    vUV = aTexCoord0;
    vec2 vClip = vec2(aPosition.x / uTargetSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uTargetSize.y * 2.0);
    gl_Position = vzClip(vec4(vClip, 0.0, 1.0));
}
