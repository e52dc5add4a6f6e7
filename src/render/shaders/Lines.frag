// Lines: the vertex colour times uTint (the material's diffuse colour and alpha).
in vec4 vColor;
uniform vec4 uTint;
out vec4 oColor;

void main() { oColor = vColor * uTint; }
