// The bright parts of the frame, drawn into a quarter-size target: the four texels around the
// point averaged (u_vScreenInfos.xy: one texel of the full-size source), then what lies above
// the bright limit (u_vGlareParams.xyz) stretched back over 0..1.
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uSource0;
uniform vec4 u_vScreenInfos;
uniform vec4 u_vGlareParams;
out vec4 oColor;

void main()
{
    vec2 t = u_vScreenInfos.xy;
    vec3 c = texture(uSource0, vUV + vec2(-t.x, -t.y)).rgb + texture(uSource0, vUV + vec2(t.x, -t.y)).rgb +
             texture(uSource0, vUV + vec2(-t.x, t.y)).rgb + texture(uSource0, vUV + t).rgb;
    vec3 limit = clamp(u_vGlareParams.xyz, vec3(0.0), vec3(0.99));
    oColor = vec4(max(c * 0.25 - limit, vec3(0.0)) / (vec3(1.0) - limit), 1.0);
}
