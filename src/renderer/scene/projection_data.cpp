/*
 * Formats projection data as text, listing the fields of both the perspective and the orthographic
 * case whatever the projection type.
 */
#include "renderer/scene/projection_data.hpp"

#include <sstream>

namespace renderer {

std::string ProjectionData::ToString() const {
    std::ostringstream out;
    out << "ProjectionData(projection=" << renderer::ToString(projection) << ", fov=" << fov << ", aspect=" << aspect
        << ", width=" << width << ", height=" << height << ", near=" << near << ", far=" << far << ')';
    return out.str();
}

}  // namespace renderer
