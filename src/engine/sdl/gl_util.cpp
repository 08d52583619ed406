/*
 * Builds GLSL programs and the static meshes drawn with them. Shader sources are compiled stage by
 * stage and then linked; a failure at any step frees what was made so far and comes back as 0 with
 * the GL log. The shape makers fill plain vertex and index lists on the CPU, and Mesh turns such a
 * pair into GL buffers, draws it and frees it. Triangles wind counter-clockwise seen from the side
 * their normals point to, which is GL's default front face. Whatever calls GL here needs a current
 * context.
 */
#include "engine/sdl/gl_util.h"

#include <cmath>

namespace vk::sdl {

// Vertex ids 0, 1, 2 give p = (0,0), (2,0), (0,2), so the corners land at (-1,-1), (3,-1), (-1,3).
// The triangle overshoots the target, and clipping leaves v_uv at 0..1 over the visible part.
const char* const kScreenTriangleVs = R"(#version 330 core
out vec2 v_uv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

namespace {
GLuint compile(GLenum type, const char* src, std::string& why) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A log longer than the buffer is cut short; n is the length written, without the
        // terminator.
        char buf[2048];
        GLsizei n = 0;
        glGetShaderInfoLog(s, sizeof buf, &n, buf);
        why = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + std::string(buf, n);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint buildProgram(const char* vertexSrc, const char* fragmentSrc, std::string& why) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSrc, why);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSrc, why);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // The program keeps its attached shaders alive: these calls only mark them, and they go when
    // the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetProgramInfoLog(p, sizeof buf, &n, buf);
        why = "link: " + std::string(buf, n);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Overwrites the GL names, so a mesh that was already uploaded needs release() first.
void Mesh::upload(const std::vector<MeshVertex>& v, const std::vector<unsigned short>& idx) {
    glGenVertexArrays(1, &vao);
    // Bound before the rest because the VAO records the index buffer and the attribute layout,
    // which is all draw() binds.
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(unsigned short)), idx.data(),
                 GL_STATIC_DRAW);
    // Seven floats per vertex make a stride of 28 bytes: position at 0, normal at 12, cap at 24.
    // Shaders must read them at locations 0, 1 and 2.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(6 * sizeof(float)));
    // Unbound so that a later index buffer binding cannot change this VAO.
    glBindVertexArray(0);
    indexCount = static_cast<GLsizei>(idx.size());
}

void Mesh::draw() const {
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
}

void Mesh::release() {
    if (ibo) glDeleteBuffers(1, &ibo);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    // Zeroed names make a second release() do nothing.
    vao = vbo = ibo = 0;
}

// Indices count from 0, so v must be empty on entry, and the vertex count must fit 16-bit indices.
// Both segments and rings must be above 0.
void makeSphere(int segments, int rings, bool capsule, std::vector<MeshVertex>& v, std::vector<unsigned short>& idx) {
    // For a capsule the equator ring is doubled so the two halves can move apart
    // and the band between them becomes the cylinder.
    const float pi = 3.14159265f;
    std::vector<std::pair<float, float>> rows;  // (polar angle, cap side)
    for (int r = 0; r <= rings; ++r) {
        float theta = pi * r / rings;
        // A capsule with rings = 4 gets rows at 0, 45, 90, 90, 135 and 180 degrees, the first
        // three with cap +1 and the last three with -1.
        if (capsule && r * 2 == rings) {
            rows.push_back({theta, 1.f});
            rows.push_back({theta, -1.f});
        } else {
            rows.push_back({theta, capsule ? (r * 2 < rings ? 1.f : -1.f) : 0.f});
        }
    }
    for (auto [theta, cap] : rows) {
        // The last column repeats the first one's position to close the seam: 8 segments give 9
        // vertices per row.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.f * pi * s / segments;
            float x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
            v.push_back({x, y, z, x, y, z, cap});
        }
    }
    int cols = segments + 1;
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
            auto a = static_cast<unsigned short>(r * cols + s), b = static_cast<unsigned short>(a + cols);
            idx.insert(idx.end(), {a, static_cast<unsigned short>(a + 1), b, b, static_cast<unsigned short>(a + 1),
                                   static_cast<unsigned short>(b + 1)});
        }
    }
}

void makeBox(std::vector<MeshVertex>& v, std::vector<unsigned short>& idx) {
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        float nx = n[f][0], ny = n[f][1], nz = n[f][2];
        // Two tangents of the face.
        float ux = ny != 0 ? 1.f : 0.f, uy = 0.f, uz = ny != 0 ? 0.f : 0.f;
        if (nx != 0) { ux = 0; uy = 0; uz = 1; }
        if (nz != 0) { ux = 1; uy = 0; uz = 0; }
        // w = n x u, so u x w points along n and the corner order below is counter-clockwise from
        // outside. For the +x face u = (0,0,1), w = (0,-1,0), and the first corner is (0.5, 0.5,
        // -0.5).
        float wx = ny * uz - nz * uy, wy = nz * ux - nx * uz, wz = nx * uy - ny * ux;
        // Indices are offset by what v already holds, so a box can be appended to other shapes.
        auto base = static_cast<unsigned short>(v.size());
        const float c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& k : c)
            v.push_back({0.5f * (nx + k[0] * ux + k[1] * wx), 0.5f * (ny + k[0] * uy + k[1] * wy),
                         0.5f * (nz + k[0] * uz + k[1] * wz), nx, ny, nz, 0.f});
        idx.insert(idx.end(), {base, static_cast<unsigned short>(base + 1), static_cast<unsigned short>(base + 2), base,
                               static_cast<unsigned short>(base + 2), static_cast<unsigned short>(base + 3)});
    }
}

// Replaces the contents of both lists, where makeBox appends.
void makePlane(std::vector<MeshVertex>& v, std::vector<unsigned short>& idx) {
    v = {{-0.5f, 0, -0.5f, 0, 1, 0, 0}, {0.5f, 0, -0.5f, 0, 1, 0, 0}, {0.5f, 0, 0.5f, 0, 1, 0, 0}, {-0.5f, 0, 0.5f, 0, 1, 0, 0}};
    idx = {0, 2, 1, 0, 3, 2};
}

}  // namespace vk::sdl
