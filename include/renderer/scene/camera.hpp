#pragma once

#include "math/matrix.hpp"
#include "math/vector.hpp"
#include "renderer/api.hpp"
#include "renderer/scene/projection_data.hpp"

namespace renderer {

// A camera at `position` looking at `target`, with `up` giving its roll.
// The view matrix is a look-at transform; the projection is perspective
// (`fov` in degrees, `aspect`, `near`, `far`) or orthographic (`width`,
// `height`, `near`, `far`). Both are computed once, at construction, from
// copies of the arguments. An unknown projection type throws
// std::invalid_argument.
class KORVANE_API Camera {
public:
    Camera(math::Vector3<float> const& position, math::Vector3<float> const& target, math::Vector3<float> const& up,
           ProjectionData const& projection);

    math::Vector3<float> const& GetPosition() const { return m_position; }
    math::Vector3<float> const& GetTarget() const { return m_target; }
    math::Vector3<float> const& GetUp() const { return m_up; }
    ProjectionData const& GetProjectionData() const { return m_projection_data; }

    math::Matrix4<float> const& GetViewMatrix() const { return m_view; }
    math::Matrix4<float> const& GetProjectionMatrix() const { return m_projection; }
    math::Matrix4<float> GetViewProjectionMatrix() const { return m_projection * m_view; }

private:
    math::Vector3<float> m_position;
    math::Vector3<float> m_target;
    math::Vector3<float> m_up;
    ProjectionData m_projection_data;
    math::Matrix4<float> m_view;
    math::Matrix4<float> m_projection;
};

}  // namespace renderer
