#include "engine/camera/virtual_camera.h"

namespace sf {

void registerCameraComponents() {}

}  // namespace sf
