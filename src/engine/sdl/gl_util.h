#pragma once
// Small OpenGL helpers of the front end: shader programs and static meshes.
#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace vk::sdl {

// Compiles and links a program; on failure returns 0 and puts the GL log in `why`.
GLuint buildProgram(const char* vertexSrc, const char* fragmentSrc, std::string& why);

// A vertex shader for one triangle over the whole target (draw 3 vertices,
// no buffers), handing the fragment shader `v_uv` in 0..1 across the screen.
extern const char* const kScreenTriangleVs;

// One vertex of the lit meshes: position, normal, and for capsules the side
// of the cylinder a vertex belongs to (-1 bottom cap, +1 top cap, 0 others).
struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float cap;
};

struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    void upload(const std::vector<MeshVertex>& v, const std::vector<unsigned short>& idx);
    void draw() const;
    void release();
};

// Unit meshes (lean on purpose: a software rasteriser pays per triangle).
// Sphere and capsule have radius 1; the capsule's halves are moved apart in
// the vertex shader. Box spans -0.5..0.5; the plane lies in xz, -0.5..0.5.
void makeSphere(int segments, int rings, bool capsule, std::vector<MeshVertex>& v, std::vector<unsigned short>& idx);
void makeBox(std::vector<MeshVertex>& v, std::vector<unsigned short>& idx);
void makePlane(std::vector<MeshVertex>& v, std::vector<unsigned short>& idx);

}  // namespace vk::sdl
