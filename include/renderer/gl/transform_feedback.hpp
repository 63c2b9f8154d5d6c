#pragma once

#include <memory>
#include <vector>

#include "renderer/api.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/gl_context.hpp"
#include "renderer/gl/gpu_buffer.hpp"

namespace renderer {

// Captures the varyings of the current program (named at link time, see
// LinkProgram) into buffers while draws run between Begin and End: buffer i
// goes to transform feedback binding i. Interleaved varyings take one buffer
// (more with gl_NextBuffer), separate ones one buffer each. `primitive` is
// what the draws must draw (POINTS, LINES or TRIANGLES); `discard` turns off
// rasterisation meanwhile. GL stops writing when a buffer is full, so a draw
// never writes past one. The buffers are kept alive while the capture lives.
class KORVANE_API TransformFeedbackCapture {
public:
    TransformFeedbackCapture(std::vector<std::shared_ptr<GpuBuffer>> buffers, ePrimitive primitive, bool discard);
    ~TransformFeedbackCapture();

    TransformFeedbackCapture(const TransformFeedbackCapture&) = delete;
    TransformFeedbackCapture& operator=(const TransformFeedbackCapture&) = delete;

    // Throws std::invalid_argument for a program without varyings or the wrong
    // number of buffers, std::runtime_error while another capture runs.
    void Begin();
    // Ends the capture and restores rasterisation; no-op when not running.
    void End();

private:
    std::vector<std::shared_ptr<GpuBuffer>> m_buffers;
    ePrimitive m_primitive;
    bool m_discard;
    bool m_running = false;
    bool m_was_discarding = false;
    // The context the capture began on; compared, never used.
    GLContext const* m_context = nullptr;
};

}  // namespace renderer
