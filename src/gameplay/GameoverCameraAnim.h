// The game-over view's camera: each time it is shown it sweeps in a straight line from a start
// point to an end point, turning every step to keep a target in view. A wall between the target
// and a placement brings the camera in to the near side of the wall.
#pragma once

#include "platform/core/Core.h"

class GameoverCameraAnim : public sh::Component {
    SH_COMPONENT(GameoverCameraAnim, sh::Component)

    sh::Ref<sh::GameObject> startPoint;
    sh::Ref<sh::GameObject> endPoint;
    float Speed = 0;
    sh::Ref<sh::Transform> lookAtObject;

    void OnEnable() override;
    sh::Routine MoveCamera();

private:
    float step = 0;
    float t = 0;
};
