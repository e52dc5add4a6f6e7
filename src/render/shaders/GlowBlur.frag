// A blur of the glow, one texel being u_vScreenInfos.xy. Along u_vDirection when it is set:
// four sources (the same picture in each) read between texel pairs at 2.5 and 0.5 texels on
// either side; otherwise a 5 x 5 binomial kernel of the first source.
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uSource0;
uniform sampler2D uSource1;
uniform sampler2D uSource2;
uniform sampler2D uSource3;
uniform vec4 u_vScreenInfos;
uniform vec2 u_vDirection;
out vec4 oColor;

void main()
{
    vec2 t = u_vScreenInfos.xy;
    vec3 c = vec3(0.0);
    if (dot(u_vDirection, u_vDirection) > 0.0)
    {
        vec2 d = u_vDirection * t;
        c = (texture(uSource0, vUV - 2.5 * d).rgb + texture(uSource1, vUV - 0.5 * d).rgb + texture(uSource2, vUV + 0.5 * d).rgb +
             texture(uSource3, vUV + 2.5 * d).rgb) * 0.25;
    }
    else
    {
        const float w[5] = float[5](1.0, 4.0, 6.0, 4.0, 1.0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                c += w[x] * w[y] * texture(uSource0, vUV + vec2(float(x - 2), float(y - 2)) * t).rgb;
        c /= 256.0;
    }
    oColor = vec4(c, 1.0);
}
