/*
 * Builds a camera from an eye position, a target and an up vector, computing the view matrix with
 * LookAt and the projection matrix from the projection data once, at construction. The helper
 * below chooses a perspective or an orthographic projection from the stored projection type.
 */
#include "renderer/scene/camera.hpp"

#include <stdexcept>

namespace renderer {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

math::Matrix4<float> ProjectionMatrix(ProjectionData const& data) {
    switch (data.projection) {
        case eProjectionType::PERSPECTIVE:
            // fov is given in degrees: 90 becomes about 1.5708 radians before it reaches
            // Perspective.
            return math::Perspective(data.fov * kDegreesToRadians, data.aspect, data.near, data.far);
        case eProjectionType::ORTHOGRAPHIC:
            return math::Orthographic(data.width, data.height, data.near, data.far);
    }
    // Only a projection value outside both named cases gets here.
    throw std::invalid_argument("Camera: unknown projection type " + ToString(data.projection) +
                                ", use ProjectionType.PERSPECTIVE or ProjectionType.ORTHOGRAPHIC");
}

}  // namespace

Camera::Camera(math::Vector3<float> const& position, math::Vector3<float> const& target, math::Vector3<float> const& up,
               ProjectionData const& projection)
    : m_position(position),
      m_target(target),
      m_up(up),
      m_projection_data(projection),
      m_view(math::LookAt(position, target, up)),
      m_projection(ProjectionMatrix(projection)) {}

}  // namespace renderer
