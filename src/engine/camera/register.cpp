/*
 * Makes VirtualCamera known to the component types under its name.
 */
#include "engine/camera/virtual_camera.h"

namespace sf {

void registerCameraComponents() { ComponentTypes::add<VirtualCamera>("VirtualCamera"); }

}  // namespace sf
