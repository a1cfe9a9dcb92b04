// The start-up benchmark's baseline: a program that does the work of the game's first splash frame
// and nothing else. It makes its 800 x 600 OpenGL window the way the game does (video and events
// started, the same context attributes, no swap interval), reads the publisher splash from the data
// tree in its working folder, builds the texture the game builds of it (32-bit texels, the full
// chain of box-filtered levels) and draws it as the game's billboard is drawn: one textured quad of
// 512 x 512 pixels in the middle of a black frame, with the states the billboard's material asks
// for (texture times vertex colour, alpha test and blending, depth test and write, no lighting,
// trilinear filtering, clamped edges, vertices from a buffer). It swaps and finishes, writes its
// marker line to standard error and waits to be ended. The bench compares what both programs show,
// so this picture must stay the game's.

#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <SDL_opengl.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Stop(int)
{
    g_stop = 1;
}

constexpr int kWidth = 800, kHeight = 600;
constexpr int kSplashSize = 512;
constexpr const char* kSplashFile = "UI/Penmark_splash.bmp";
// A splash larger than this is not the game's.
constexpr long kMaxFileBytes = 16L << 20;

std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// The splash as B, G, R, X texels, top row first; false (and why on standard error) unless the file
// is a regular, uncompressed 24-bit BMP of kSplashSize square that holds all its rows.
bool ReadSplash(std::vector<std::uint8_t>& texels)
{
    struct stat info
    {
    };
    if (stat(kSplashFile, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes) {
        std::fprintf(stderr, "bare window: %s is missing, not a file or too large\n", kSplashFile);
        return false;
    }
    std::vector<std::uint8_t> b(static_cast<std::size_t>(info.st_size));
    std::FILE* in = std::fopen(kSplashFile, "rb");
    const bool read = in && std::fread(b.data(), 1, b.size(), in) == b.size();
    if (in)
        std::fclose(in);
    if (!read || b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
        std::fprintf(stderr, "bare window: %s is not a BMP file\n", kSplashFile);
        return false;
    }
    const std::uint32_t offset = Le(b, 10, 4);
    const auto width = static_cast<std::int32_t>(Le(b, 18, 4));
    const auto height = static_cast<std::int32_t>(Le(b, 22, 4));
    const std::uint32_t bits = Le(b, 28, 2), compression = Le(b, 30, 4);
    const std::size_t pitch = (static_cast<std::size_t>(kSplashSize) * 3 + 3) & ~std::size_t{3};
    if (width != kSplashSize || (height != kSplashSize && height != -kSplashSize) || bits != 24 || compression != 0 ||
        offset > b.size() || b.size() - offset < pitch * kSplashSize) {
        std::fprintf(stderr, "bare window: %s is not a 512 x 512 24-bit BMP holding its pixels\n", kSplashFile);
        return false;
    }
    texels.resize(std::size_t{kSplashSize} * kSplashSize * 4);
    for (int y = 0; y < kSplashSize; ++y) {
        const int row = height > 0 ? kSplashSize - 1 - y : y; // stored bottom-up unless the height is negative
        const std::uint8_t* src = b.data() + offset + pitch * static_cast<std::size_t>(row);
        std::uint8_t* dst = texels.data() + std::size_t{4} * kSplashSize * static_cast<std::size_t>(y);
        for (int x = 0; x < kSplashSize; ++x, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 0xFF;
        }
    }
    return true;
}

// The next level of a square chain: each texel the mean of the four below it.
std::vector<std::uint8_t> Reduce(const std::vector<std::uint8_t>& level, int size)
{
    const int half = size / 2;
    std::vector<std::uint8_t> out(std::size_t{4} * static_cast<std::size_t>(half * half));
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x)
            for (int c = 0; c < 4; ++c) {
                const auto at = [&](int px, int py) {
                    return int{level[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                                      static_cast<std::size_t>(px)) *
                                         4 +
                                     static_cast<std::size_t>(c)]};
                };
                out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(half) + static_cast<std::size_t>(x)) * 4 +
                    static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(
                        (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) /
                        4);
            }
    return out;
}

// The splash texture with its whole chain down to 1 x 1; 0 when the file cannot be read.
GLuint MakeSplashTexture()
{
    std::vector<std::uint8_t> level;
    if (!ReadSplash(level))
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    int levels = 0;
    for (int size = kSplashSize; size >= 1; size /= 2)
        ++levels;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    for (int l = 0, size = kSplashSize; l < levels; ++l, size /= 2) {
        if (l > 0)
            level = Reduce(level, size * 2);
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGB8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, level.data());
    }
    return texture;
}

struct Vertex
{
    float x, y, z;
    std::uint8_t rgba[4];
    float u, v;
};

// The quad of the splash in the middle of the frame, with the state the game's billboard draws in.
void DrawSplash(GLuint texture)
{
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindSampler(0, sampler);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);

    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 16.0f / 255.0f);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, kWidth, kHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const float left = (kWidth - kSplashSize) / 2.0f, top = (kHeight - kSplashSize) / 2.0f;
    const float right = left + kSplashSize, bottom = top + kSplashSize;
    // The game's device samples texels where its coordinates are whole, half a texel off GL's.
    const float t0 = -0.5f / kSplashSize, t1 = 1.0f + t0;
    const Vertex quad[4] = {{left, bottom, 0.0f, {255, 255, 255, 255}, t0, t1},
                            {right, bottom, 0.0f, {255, 255, 255, 255}, t1, t1},
                            {left, top, 0.0f, {255, 255, 255, 255}, t0, t0},
                            {right, top, 0.0f, {255, 255, 255, 255}, t1, t0}};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_DYNAMIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, rgba)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace

int main(int, char**)
{
    std::signal(SIGTERM, Stop);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("Brickfall", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                          kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    const GLuint texture = MakeSplashTexture();
    if (texture == 0)
        return 1;
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawSplash(texture);
    SDL_GL_SwapWindow(window);
    glFinish();
    std::fprintf(stderr, "bare window: first frame presented\n");
    std::fflush(stderr);
    while (!g_stop) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        usleep(10000);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
