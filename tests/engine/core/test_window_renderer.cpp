// Which renderer draws a window: SDL's software one where OpenGL would be rasterized on the CPU, unless the
// user's environment names a renderer. The choice as a table, then real windows: on SDL's dummy driver, and
// on an X server with no graphics card (Xvfb, started by the test), where SDL's OpenGL renderer is Mesa's
// llvmpipe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/rendererchoice.hpp"
#include "support.hpp"

namespace {

using engine::RendererPlan;
using wftest::ScratchDir;

TEST(RendererChoice, SoftwareWhereOpenGlRunsOnTheCpuUnlessTheUserAsked) {
    struct Case {
        const char* renderDriver;
        const char* framebuffer;
        const char* gl;
        RendererPlan plan;
    };
    const RendererPlan sdlsOwn{}, software{true, true}, softwareUsersFramebuffer{true, false};
    const Case cases[] = {
        // Mesa's CPU rasterizers, as they name themselves.
        {"", "", "llvmpipe (LLVM 15.0.6, 256 bits)", software},
        {"", "", "softpipe", software},
        {"", "", "Software Rasterizer", software},
        {"", "", "Mesa DRI swrast", software},
        {"", "", "LLVMPIPE (LLVM 11.0.1, 128 bits)", software},
        // Graphics cards, one of them naming LLVM for its shader compiler, not for rasterizing.
        {"", "", "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", sdlsOwn},
        {"", "", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", sdlsOwn},
        {"", "", "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", sdlsOwn},
        // SDL's own choice is not OpenGL (the dummy driver, or no OpenGL at all): nothing to replace.
        {"", "", "", sdlsOwn},
        // A renderer the user named is kept, whatever OpenGL runs on.
        {"opengl", "", "llvmpipe (LLVM 15.0.6, 256 bits)", sdlsOwn},
        {"opengles2", "0", "llvmpipe (LLVM 15.0.6, 256 bits)", sdlsOwn},
        {"software", "", "", sdlsOwn},
        // The user's framebuffer setting stays theirs: software drawing, handed to the window as they say.
        {"", "0", "llvmpipe (LLVM 15.0.6, 256 bits)", softwareUsersFramebuffer},
        {"", "1", "llvmpipe (LLVM 15.0.6, 256 bits)", softwareUsersFramebuffer},
        {"", "opengl", "softpipe", softwareUsersFramebuffer},
        {"", "1", "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", sdlsOwn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "driver '" << c.renderDriver << "' framebuffer '" << c.framebuffer
                                        << "' gl '" << c.gl << "'");
        const RendererPlan plan = engine::chooseRenderer({c.renderDriver, c.framebuffer}, c.gl);
        EXPECT_EQ(plan.software, c.plan.software);
        EXPECT_EQ(plan.framebufferOff, c.plan.framebufferOff);
    }
}

// Sets (or, given nothing, removes) an environment variable for its lifetime; SDL reads its hints from there.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

std::unique_ptr<engine::Engine> windowed(const ScratchDir& dir) {
    engine::EngineConfig cfg;
    cfg.headless = false;
    cfg.outputWidth = 320;
    cfg.outputHeight = 480;
    cfg.resourceDir = dir.res();
    cfg.documentsDir = dir.docs();
    return engine::Engine::create(cfg);
}

std::string rendererOf(const engine::Engine& e) {
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(e.windowId()));
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return "none";
    return info.name;
}

std::string hint(const char* name) {
    const char* value = SDL_GetHint(name);
    return value ? value : "(unset)";
}

// Whether an OpenGL library, or Mesa's rasterizer, is mapped into this process.
bool openGlLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libGL") != std::string::npos || line.find("swrast_dri") != std::string::npos ||
            line.find("libLLVM") != std::string::npos)
            return true;
    return false;
}

// On the dummy driver there is no OpenGL: the window gets the software renderer by SDL's own choice, and the
// question asked on the way leaves no setting behind.
TEST(WindowRenderer, TheDummyDriverDrawsInSoftwareAndKeepsTheUsersSettings) {
    ScratchDir dir;
    ScopedEnv driver("SDL_RENDER_DRIVER", std::nullopt);
    ScopedEnv framebuffer("SDL_FRAMEBUFFER_ACCELERATION", std::nullopt);
    {
        auto e = windowed(dir);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(rendererOf(*e), "software");
        EXPECT_EQ(hint(SDL_HINT_FRAMEBUFFER_ACCELERATION), "(unset)");
        auto r = e->stage().newRect(160, 240, 320, 480);
        r->fill = engine::Color{1, 0, 0, 1};
        EXPECT_EQ(e->captureOutput().at(160, 240), (engine::Rgba8{255, 0, 0, 255}));
    }
    ScopedEnv users("SDL_FRAMEBUFFER_ACCELERATION", "1");
    auto e = windowed(dir);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(rendererOf(*e), "software");
    EXPECT_EQ(hint(SDL_HINT_FRAMEBUFFER_ACCELERATION), "1");
}

// An X server with no graphics card, for as long as it lives: Xvfb on a display number it picks itself, so
// that tests running side by side never meet.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            fcntl(fds[1], F_SETFD, 0);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // Empty when the server did not start.
    const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

TEST(WindowRenderer, AnXServerWithoutAGraphicsCardGetsTheSoftwareRenderer) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/install-deps.sh --test installs it)";
    ScratchDir dir;
    ScopedEnv x11("SDL_VIDEODRIVER", "x11");
    ScopedEnv at("DISPLAY", display.name());
    ScopedEnv driver("SDL_RENDER_DRIVER", std::nullopt);
    ScopedEnv framebuffer("SDL_FRAMEBUFFER_ACCELERATION", std::nullopt);
    wftest::LogCapture log;
    auto e = windowed(dir);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(rendererOf(*e), "software");
    // OpenGL was asked about in another process: none of it, nor its rasterizer's threads, came into this
    // one, also not for handing the frames to the window.
    EXPECT_FALSE(openGlLoaded());
    EXPECT_EQ(hint(SDL_HINT_FRAMEBUFFER_ACCELERATION), "(unset)");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("llvmpipe"), std::string::npos) << log.lines[0];
    // It draws, and what it drew reaches the window.
    auto r = e->stage().newRect(160, 240, 320, 480);
    r->fill = engine::Color{0, 1, 0, 1};
    e->runFrame();
    EXPECT_EQ(e->captureOutput().at(10, 10), (engine::Rgba8{0, 255, 0, 255}));
}

// The renderer a window of an engine made in a process of its own gets, and the framebuffer setting once it
// is made. OpenGL, once loaded, leaves pieces of itself in a process for good: each case starts clean.
std::string windowInAProcessOfItsOwn(const ScratchDir& dir) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string seen = "no engine";
        if (auto e = windowed(dir)) seen = rendererOf(*e) + " " + hint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        if (write(fds[1], seen.data(), seen.size()) < 0) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    std::string seen;
    char buffer[256];
    for (ssize_t n; child > 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        seen.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return seen;
}

TEST(WindowRenderer, OnAnXServerWithoutAGraphicsCardTheUsersChoiceStillWins) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/install-deps.sh --test installs it)";
    ScratchDir dir;
    ScopedEnv x11("SDL_VIDEODRIVER", "x11");
    ScopedEnv at("DISPLAY", display.name());
    ScopedEnv framebuffer("SDL_FRAMEBUFFER_ACCELERATION", std::nullopt);
    {
        ScopedEnv driver("SDL_RENDER_DRIVER", "opengl");
        EXPECT_EQ(windowInAProcessOfItsOwn(dir), "opengl (unset)") << "a renderer named by the environment";
    }
    ScopedEnv driver("SDL_RENDER_DRIVER", std::nullopt);
    {
        ScopedEnv users("SDL_FRAMEBUFFER_ACCELERATION", "1");
        EXPECT_EQ(windowInAProcessOfItsOwn(dir), "software 1")
            << "a framebuffer setting of the user's: still software drawing, handed over as the user says";
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    const std::string programs = windowInAProcessOfItsOwn(dir);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    EXPECT_EQ(programs, "opengl (unset)") << "a hint the program set, the environment being silent";
    // And with nothing asked, as in the test before, in a process of its own.
    EXPECT_EQ(windowInAProcessOfItsOwn(dir), "software (unset)");
}

}  // namespace
