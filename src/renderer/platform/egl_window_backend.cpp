/*
 * Creates headless windows as EGL contexts with pbuffer surfaces. EglWindowBackend obtains from
 * EglDisplay::Acquire the display for the device ChooseDevice picks, builds an EglContext on it,
 * and then calls Initialise once a shared pointer owns the context; Initialise registers the
 * context, makes it current and loads GL. Displays are shared per device through a map of weak
 * pointers, and each context holds a shared pointer to its display, so the display outlives the
 * surface and context its context destroys. Present only flushes, and the framebuffer size is the
 * size requested at creation.
 */
#include "platform/egl_window_backend.hpp"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include <glad/egl.h>

#include "gl/detail/gl_loader.hpp"
#include "platform/egl_client.hpp"
#include "platform/egl_current.hpp"
#include "process/process_state.hpp"
#include "renderer/platform/egl_devices.hpp"
#include "utils/logger.hpp"

namespace renderer {

namespace {

// Reads eglGetError, so it must run straight after the failing call, before another EGL call
// replaces the code.
std::string EglErrorText(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

[[noreturn]] void ThrowEglError(const char* what) {
    throw std::runtime_error("cannot create a headless EGL window: " + EglErrorText(what) +
                             ". Is Mesa's EGL installed (Debian: libegl1 libgl1-mesa-dri)?");
}

// Logged once per choice, at info level when there was a choice to make.
void LogChoice(std::vector<EglDeviceInfo> const& devices, std::string const& request, std::optional<int> chosen) {
    // The last logged text, so repeated windows on one device log once and a different choice logs
    // again.
    static std::mutex mutex;
    static std::string last;
    std::string text = "headless EGL windows use Mesa's surfaceless platform (software rendering)";
    for (auto const& device : devices) {
        // With nothing chosen, the surfaceless text stays.
        if (chosen && device.index == *chosen) text = "headless EGL windows use device " + DescribeEglDevice(device);
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (text == last) return;
    last = text;
    auto logger = utils::Logger::GetInstance().area_logger("platform");
    const std::string why = request.empty() ? "" : " (RENDERER_EGL_DEVICE='" + request + "')";
    // Info level when there were several devices or an explicit request; otherwise debug.
    if (devices.size() > 1 || !request.empty()) {
        logger->info("{}{}", text, why);
    } else {
        logger->debug("{}{}", text, why);
    }
}

// The device RENDERER_EGL_DEVICE names, else a hardware device, else Mesa's surfaceless platform;
// without either, the first device, else the default display.
std::optional<int> ChooseDevice() {
    try {
        LoadEglClient();
    } catch (std::runtime_error const& error) {
        // The load failure gets the same prefix as the other window errors here.
        throw std::runtime_error(std::string("cannot create a headless EGL window: ") + error.what());
    }
    const auto devices = EglDevices();
    const std::string request = RequestedEglDevice();
    std::optional<int> chosen;
    try {
        chosen = ChooseEglDevice(devices, request);
    } catch (std::invalid_argument const& error) {
        // An unmatched request becomes a runtime_error with the same prefix.
        throw std::runtime_error(std::string("cannot create a headless EGL window: ") + error.what());
    }
    LogChoice(devices, request, chosen);
    return chosen;
}

EGLDisplay OpenHeadlessDisplay(std::optional<int> device_index) {
    const char* client_extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const bool platforms = eglGetPlatformDisplayEXT != nullptr;
    // Queried again; the index refers to a position in this list, in the same order EglDevices
    // used.
    const auto devices = QueryEglDeviceHandles();
    if (device_index) {
        // Also refused when the list has become shorter than the index, or when
        // eglGetPlatformDisplayEXT is not loaded.
        if (static_cast<std::size_t>(*device_index) >= devices.size() || !platforms) {
            throw std::runtime_error("cannot create a headless EGL window: EGL device " +
                                     std::to_string(*device_index) + " is not present (EGL lists " +
                                     std::to_string(devices.size()) + " devices)");
        }
        return eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[static_cast<std::size_t>(*device_index)],
                                        nullptr);
    }
    // Reached only when no device was chosen. Fallbacks run in order: Mesa's surfaceless platform,
    // then the first device, then the default display.
    if (platforms && HasEglExtension(client_extensions, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY) return display;
    }
    if (platforms && !devices.empty() && HasEglExtension(client_extensions, "EGL_EXT_platform_device")) {
        EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices.front(), nullptr);
        if (display != EGL_NO_DISPLAY) return display;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

// The process's EGL display, initialised while any EGL window exists.
class EglDisplay {
public:
    // One display per device in use, shared by the windows on it: RENDERER_EGL_DEVICE is read for each
    // new window, so windows of one process may use several devices.
    static std::shared_ptr<EglDisplay> Acquire() {
        static std::mutex mutex;
        // The key -1 stands for no chosen device.
        static std::map<int, std::weak_ptr<EglDisplay>> shared;  // -1: the surfaceless platform
        std::lock_guard<std::mutex> lock(mutex);
        // Checked under the lock, before any EGL call.
        if (process::InheritedWindowing()) {
            throw std::runtime_error(process::ForkedChildMessage("cannot create a headless EGL window"));
        }
        const std::optional<int> device = ChooseDevice();
        // An expired or new slot locks to null, so a display is created again after its last
        // window has gone.
        auto& slot = shared[device.value_or(-1)];
        if (auto existing = slot.lock()) return existing;
        // Built with new because make_shared cannot reach the private constructor.
        auto display = std::shared_ptr<EglDisplay>(new EglDisplay(device));
        slot = display;
        return display;
    }

    ~EglDisplay() {
        // Only the process that initialised the display terminates it; a forked child's generation
        // differs.
        if (m_generation == process::Generation()) eglTerminate(m_display);
    }

    EGLDisplay handle() const { return m_display; }

private:
    explicit EglDisplay(std::optional<int> device) : m_display(OpenHeadlessDisplay(device)) {
        if (m_display == EGL_NO_DISPLAY) ThrowEglError("eglGetDisplay");
        EGLint major = 0, minor = 0;
        // A throwing constructor runs no destructor, so later failures here terminate the display
        // themselves.
        if (!eglInitialize(m_display, &major, &minor)) ThrowEglError("eglInitialize");
        // Loading again with the display binds the entry points that need an initialised display.
        if (gladLoaderLoadEGL(m_display) == 0) {
            eglTerminate(m_display);
            throw std::runtime_error("cannot create a headless EGL window: EGL 1.4 or newer is required");
        }
        process::NoteWindowingInUse();
        utils::Logger::GetInstance()
            .area_logger("platform")
            ->debug("EGL {}.{} ({})", major, minor, eglQueryString(m_display, EGL_VENDOR));
    }

    EGLDisplay m_display;
    // Captured at construction and compared in the destructor.
    unsigned m_generation = process::Generation();
};

class EglContext final : public GLContext {
public:
    EglContext(std::shared_ptr<EglDisplay> display, WindowConfig const& config) : m_display(std::move(display)) {
        RecordRequestedVersion(config.gl_version_major, config.gl_version_minor);
        const EGLDisplay dpy = m_display->handle();
        // Asks for a pbuffer-capable OpenGL configuration with RGBA8, depth 24 and stencil 8; only
        // the first match is used.
        const EGLint config_attributes[] = {EGL_SURFACE_TYPE,
                                            EGL_PBUFFER_BIT,
                                            EGL_RENDERABLE_TYPE,
                                            EGL_OPENGL_BIT,
                                            EGL_RED_SIZE,
                                            8,
                                            EGL_GREEN_SIZE,
                                            8,
                                            EGL_BLUE_SIZE,
                                            8,
                                            EGL_ALPHA_SIZE,
                                            8,
                                            EGL_DEPTH_SIZE,
                                            24,
                                            EGL_STENCIL_SIZE,
                                            8,
                                            EGL_NONE};
        EGLConfig egl_config = nullptr;
        EGLint count = 0;
        // A count of 0 means no configuration matched.
        if (!eglChooseConfig(dpy, config_attributes, &egl_config, 1, &count) || count == 0) {
            ThrowEglError("eglChooseConfig (RGBA8, depth 24, stencil 8, pbuffer, OpenGL)");
        }
        // EGL's bound API is per thread and must be OpenGL before eglCreateContext, or an OpenGL
        // ES context would be made.
        if (!eglBindAPI(EGL_OPENGL_API)) ThrowEglError("eglBindAPI(EGL_OPENGL_API)");

        const EGLint context_attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                             config.gl_version_major,
                                             EGL_CONTEXT_MINOR_VERSION,
                                             config.gl_version_minor,
                                             EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                             EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                             EGL_NONE};
        m_context = eglCreateContext(dpy, egl_config, EGL_NO_CONTEXT, context_attributes);
        if (m_context == EGL_NO_CONTEXT) {
            throw std::runtime_error(
                "cannot create a headless EGL window: no OpenGL " + std::to_string(config.gl_version_major) + "." +
                std::to_string(config.gl_version_minor) + " core context (" + EglErrorText("eglCreateContext") + ")");
        }
        // The pbuffer is sized from the config, the size GetFramebufferSize reports.
        const EGLint surface_attributes[] = {EGL_WIDTH, config.width, EGL_HEIGHT, config.height, EGL_NONE};
        m_surface = eglCreatePbufferSurface(dpy, egl_config, surface_attributes);
        if (m_surface == EGL_NO_SURFACE) {
            // The context is destroyed here, since the destructor does not run when the
            // constructor throws.
            eglDestroyContext(dpy, m_context);
            ThrowEglError("eglCreatePbufferSurface");
        }
    }

    // After the object is owned by a shared pointer (the registry keeps a weak one).
    void Initialise() {
        // Order matters: register, make current, then load GL through eglGetProcAddress with the
        // context current.
        Register(m_context);
        MakeCurrent();
        InitialiseGL(reinterpret_cast<ProcLoader>(eglGetProcAddress), "EGL");
    }

    ~EglContext() override {
        if (Abandoned()) return;  // the parent's: never destroyed in a forked child
        // Forgets the context before it is destroyed while it may still be current.
        ForgetIfCurrent();
        // Surface, then context; m_display keeps the display initialised until both are gone.
        eglDestroySurface(m_display->handle(), m_surface);
        eglDestroyContext(m_display->handle(), m_context);
    }

protected:
    bool MakeCurrentNative(std::string& error, bool& in_use) override {
        return MakeEglContextCurrent(m_display->handle(), m_surface, m_context, error, in_use);
    }

    void ReleaseCurrentNative() override {
        // Unbinds both surfaces and the context from the calling thread.
        eglMakeCurrent(m_display->handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }

private:
    std::shared_ptr<EglDisplay> m_display;
    EGLContext m_context = EGL_NO_CONTEXT;
    EGLSurface m_surface = EGL_NO_SURFACE;
};

// The context is built inside make_shared, and Initialise runs in the body once the shared pointer
// owns it.
EglWindowBackend::EglWindowBackend(WindowConfig const& config)
    : m_context(std::make_shared<EglContext>(EglDisplay::Acquire(), config)),
      m_width(config.width),
      m_height(config.height) {
    m_context->Initialise();
}

EglWindowBackend::~EglWindowBackend() = default;

GLContext& EglWindowBackend::Context() { return *m_context; }

// A pbuffer has nothing to swap; the flush submits the queued GL commands.
void EglWindowBackend::Present() { glFlush(); }

void EglWindowBackend::GetFramebufferSize(int& width, int& height) const {
    // Fixed at creation: a headless window is never resized.
    width = m_width;
    height = m_height;
}

}  // namespace renderer
