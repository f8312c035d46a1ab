#include "engine/core/rendererchoice.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <string>

#include "engine/core/log.hpp"

namespace engine {

bool isSoftwareRasterizer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

RendererPlan chooseRenderer(const RendererAsks& asks, std::string_view glRenderer) {
    if (!asks.renderDriver.empty() || !isSoftwareRasterizer(glRenderer)) return {};
    // Left to itself, SDL would put the software renderer's frames on the window through an OpenGL texture,
    // on the same rasterizer.
    return {.software = true, .framebufferOff = asks.framebufferAcceleration.empty()};
}

namespace {

// The OpenGL renderer string of one of SDL's OpenGL renderers, whose context it makes current as it is made;
// empty for any other renderer.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        !std::string_view(info.name).starts_with("opengl") || !SDL_GL_GetCurrentContext())
        return {};
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Makes SDL's own choice of renderer for a small hidden window, reads it and lets it all go again.
std::string askRenderer() {
    const bool ownVideo = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (ownVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {};
    std::string name;
    if (SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN)) {
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0)) {
            name = glRendererName(renderer);
            SDL_DestroyRenderer(renderer);
        }
        SDL_DestroyWindow(window);
    }
    if (ownVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return name;
}

// Long enough for an X server across a network to make a context; a child that takes longer is given up.
constexpr int kProbeMs = 5000;
// A renderer string is one short line; past this the child is only read to its end.
constexpr std::size_t kMostName = 512;

}  // namespace

std::string probeGlRenderer() {
    // Our own video already runs: a child would share its connection to the display.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return askRenderer();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return askRenderer();
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return askRenderer();
    }
    if (child == 0) {
        close(fds[0]);
        // The parent's unwritten output came along in the copy: where a library flushes it, it goes nowhere.
        if (const int nowhere = open("/dev/null", O_WRONLY); nowhere >= 0) dup2(nowhere, STDOUT_FILENO);
        const std::string name = askRenderer();
        std::size_t done = 0;
        while (done < name.size()) {
            const ssize_t n = write(fds[1], name.data() + done, name.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // No exit handlers and no flushing of buffers that belong to the parent.
        _exit(0);
    }
    close(fds[1]);
    std::string name;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeMs);
    bool ended = false;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;
            break;
        }
        if (name.size() < kMostName) name.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (!ended) {
        kill(child, SIGKILL);
        name.clear();
        logLine("engine: no answer on the OpenGL renderer in time; leaving the choice to SDL");
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return name;
}

}  // namespace engine
