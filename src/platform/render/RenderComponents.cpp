/*
 * Registers the fields scene files set on cameras, mesh renderers and lights, and derives matrices
 * and view angles from them. A camera's angle is first chosen between its own and the player's,
 * then widened for portrait screens, then put into the projection. The player's choice is stored
 * once per engine rather than on a camera.
 */
#include "platform/render/RenderComponents.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>

namespace sh {

SH_ENUM(PrimitiveMesh, {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Plane", 3}, {"Cylinder", 4}});
SH_ENUM(LightType, {{"Directional", 0}, {"Point", 1}});

SH_REFLECT(Camera, "Camera") {
    r.Field("fieldOfView", &Camera::fieldOfView);
    r.Field("nearClipPlane", &Camera::nearClipPlane);
    r.Field("farClipPlane", &Camera::farClipPlane);
    r.Field("depth", &Camera::depth);
    r.Field("backgroundColor", &Camera::backgroundColor);
    r.Field("skyColor", &Camera::skyColor);
}
SH_REFLECT(MeshRenderer, "MeshRenderer") {
    r.Field("primitive", &MeshRenderer::primitive);
    r.Field("mesh", &MeshRenderer::mesh);
    r.Field("texture", &MeshRenderer::texture);
    r.Field("tiling", &MeshRenderer::tiling);
    r.Field("color", &MeshRenderer::color);
    r.Field("emissive", &MeshRenderer::emissive);
    r.Field("isStatic", &MeshRenderer::isStatic);
    r.Field("castShadows", &MeshRenderer::castShadows);
    r.Field("center", &MeshRenderer::center);
    r.Field("size", &MeshRenderer::size);
}
SH_REFLECT(Light, "Light") {
    r.Field("lightType", &Light::type);  // "type" names the component in scene files
    r.Field("color", &Light::color);
    r.Field("intensity", &Light::intensity);
    r.Field("range", &Light::range);
    r.Field("shadows", &Light::shadows);
    r.Field("ambient", &Light::ambient);
}

Mat4 Camera::ViewMatrix() const {
    const Transform* t = transform();
    const Vec3 eye = t->position();
    return glm::lookAtLH(eye, eye + t->forward(), t->up());
}

namespace {
struct ChosenView {
    float fieldOfView = 0;
};
}  // namespace

void Camera::SetChosenFieldOfView(Engine& engine, float degrees) {
    ChosenView* c = engine.Get<ChosenView>();
    if (!c) c = engine.Install(std::make_shared<ChosenView>());
    // Anything not strictly between 0 and 180, NaN included, is stored as 0, which returns cameras
    // to their own angle.
    c->fieldOfView = std::isfinite(degrees) && degrees > 0 && degrees < 180 ? degrees : 0;
}

float Camera::ChosenFieldOfView(const Engine& engine) {
    const ChosenView* c = engine.Get<ChosenView>();
    return c ? c->fieldOfView : 0;
}

float Camera::BaseFieldOfView() const {
    const Engine* e = gameObject() ? gameObject()->engine() : nullptr;
    const float chosen = e ? ChosenFieldOfView(*e) : 0;
    // The tag is tested only when a chosen angle exists, so a camera with no game object never
    // reaches it.
    return chosen > 0 && CompareTag("MainCamera") ? chosen : fieldOfView;
}

float Camera::VerticalFieldOfView(float aspect) const {
    const float base = BaseFieldOfView();
    if (!(aspect > 0) || aspect >= 1) return base;
    // Dividing by the aspect keeps the horizontal angle at base: 60 degrees at aspect 0.75 gives
    // tan 30 / 0.75 = 0.77, about 75 degrees. The outer max below keeps a base already over the
    // cap from being narrowed.
    const float widened = glm::degrees(2 * std::atan(std::tan(glm::radians(base) / 2) / aspect));
    return std::max(base, std::min(widened, kMostPortraitView));
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // The projection divides by far minus near, so near stays positive and far is held to at least
    // twice near.
    const float nearZ = std::max(nearClipPlane, 0.001f);
    return glm::perspectiveLH_NO(glm::radians(VerticalFieldOfView(aspect)),
                                 aspect > 0 ? aspect : 1.f, nearZ,
                                 std::max(farClipPlane, nearZ * 2));
}

Mat4 MeshRenderer::MeshToWorld() const {
    // Size applies first, then center, then the object's transform, so center is not multiplied by
    // size.
    return glm::scale(glm::translate(transform()->LocalToWorld(), center), size);
}

bool MeshRenderer::IsTransparent() const {
    return color.a < 0.999f || gameObject()->CompareTag("Glass");
}

}  // namespace sh
