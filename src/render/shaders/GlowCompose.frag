// The frame (first source) with its blurred glow (second source) added by the glare amount
// (u_vGlareParams.w).
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uSource0;
uniform sampler2D uSource1;
uniform vec4 u_vGlareParams;
out vec4 oColor;

void main() { oColor = vec4(texture(uSource0, vUV).rgb + texture(uSource1, vUV).rgb * u_vGlareParams.w, 1.0); }
