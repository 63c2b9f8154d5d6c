/*
 * Finds the GLX calls that read and set the thread's current context, but only in a GLX library
 * the process has already loaded, since dlopen with RTLD_NOLOAD never loads one. Loaded() tries
 * libGLX.so.0, then libGL.so.1, and keeps the first whose five symbols all resolve in a
 * function-local static. It returns null when neither library qualifies.
 */
#pragma once

#include <dlfcn.h>

namespace renderer {

// GLX is asked only when another library loaded it: an EGL context cannot be
// made current on a thread where a GLX context is (libglvnd refuses).
struct GlxApi {
    using GetContext = void* (*)();
    using GetDisplay = void* (*)();
    using GetDrawable = unsigned long (*)();
    using MakeContextCurrent = int (*)(void*, unsigned long, unsigned long, void*);

    GetContext get_context = nullptr;
    GetDisplay get_display = nullptr;
    GetDrawable get_drawable = nullptr;
    GetDrawable get_read_drawable = nullptr;
    MakeContextCurrent make_context_current = nullptr;

    static GlxApi const* Loaded() {
        static GlxApi api;
        // A filled static is returned at once. A failed search leaves it empty, so a later call
        // searches again and may succeed once another library has loaded GLX.
        if (api.get_context != nullptr) return &api;
        for (const char* name : {"libGLX.so.0", "libGL.so.1"}) {
            void* library = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
            if (library == nullptr) continue;
            GlxApi found;
            found.get_context = reinterpret_cast<GetContext>(dlsym(library, "glXGetCurrentContext"));
            found.get_display = reinterpret_cast<GetDisplay>(dlsym(library, "glXGetCurrentDisplay"));
            found.get_drawable = reinterpret_cast<GetDrawable>(dlsym(library, "glXGetCurrentDrawable"));
            found.get_read_drawable = reinterpret_cast<GetDrawable>(dlsym(library, "glXGetCurrentReadDrawable"));
            found.make_context_current = reinterpret_cast<MakeContextCurrent>(dlsym(library, "glXMakeContextCurrent"));
            if (found.get_context && found.get_display && found.get_drawable && found.get_read_drawable &&
                found.make_context_current) {
                api = found;
                return &api;
            }
        }
        return nullptr;
    }
};

}  // namespace renderer
