#pragma once

#include <string>

#include "renderer/api.hpp"
#include "renderer/gl/enums.hpp"

namespace renderer {

// How a camera projects: `fov` (degrees) and `aspect` for a perspective
// projection, `width` and `height` of the view volume for an orthographic
// one; `near` and `far` for both. Stored as given, unchecked.
struct KORVANE_API ProjectionData {
    eProjectionType projection;
    float fov;
    float aspect;
    float width;
    float height;
    float near;
    float far;

    ProjectionData()
        : projection(eProjectionType::PERSPECTIVE),
          fov(45.0f),
          aspect(1.0f),
          width(2.0f),
          height(2.0f),
          near(0.1f),
          far(1000.0f) {}

    std::string ToString() const;
};

}  // namespace renderer
