// What the window draws of the world: cameras, mesh renderers and lights. Plain data the scene
// files set; the headless runner loads and keeps them without drawing anything.
#pragma once

#include "platform/core/Core.h"

#include <string>

namespace sh {

// A perspective camera; its aspect is the window's. Of the active cameras the one with the
// highest depth renders (a cut-away camera such as the game-over sweep sets a higher depth),
// ties going to the one tagged "MainCamera". The sky is a vertical gradient from the horizon
// colour up to the zenith colour.
class Camera : public Component {
    SH_COMPONENT(Camera, Component)

    // Vertical, degrees. A screen taller than wide (a phone held upright) widens the vertical
    // view until it shows as much across as a square screen would, up to kMostPortraitView:
    // kept as it is, the house would be seen through a slot.
    float fieldOfView = 60;
    static constexpr float kMostPortraitView = 100;
    float nearClipPlane = 0.05f;
    float farClipPlane = 150;
    float depth = 0;
    Color backgroundColor{0.62f, 0.78f, 0.92f, 1};  // the horizon
    Color skyColor{0.25f, 0.45f, 0.8f, 1};          // the zenith

    // The engine is left-handed (+Z forward, +X right, +Y up); so are these.
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // The vertical field of view, in degrees, on a screen of this aspect (width / height).
    float VerticalFieldOfView(float aspect) const;

    // The player's own field of view for one engine, in degrees (0: the scenes' own). It
    // replaces `fieldOfView` on cameras tagged "MainCamera" only: the cut-scene and catch
    // cameras keep the framing they were made with.
    static void SetChosenFieldOfView(Engine& engine, float degrees);
    static float ChosenFieldOfView(const Engine& engine);
    // `fieldOfView`, or the chosen one where it applies.
    float BaseFieldOfView() const;
};

enum class PrimitiveMesh { Box, Sphere, Capsule, Plane, Cylinder };

// Draws a built-in primitive or a .glb mesh. `center` and `size` place the mesh in the object's
// space (as a collider's centre and size do), so a wall's box matches its collider without
// scaling the object and its collider with it.
class MeshRenderer : public Component {
    SH_COMPONENT(MeshRenderer, Component)

    PrimitiveMesh primitive = PrimitiveMesh::Box;
    std::string mesh;     // a .glb under assets/; when set it replaces the primitive
    std::string texture;  // a PNG or JPEG under assets/; empty draws the plain colour
    Vec2 tiling{1, 1};
    Color color{0.8f, 0.8f, 0.8f, 1};
    bool emissive = false;  // unlit, full colour
    // Static geometry never moves after the scene loads; it is merged into one draw per
    // material. An object that moves must leave this off.
    bool isStatic = false;
    bool castShadows = true;
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

    // The mesh's placement in the world: the object's transform times center and size.
    Mat4 MeshToWorld() const;
    // See-through: colour alpha below one, or glass.
    bool IsTransparent() const;
};

enum class LightType { Directional, Point };

// One directional light (the sun, with a shadow map) and a few point lights.
class Light : public Component {
    SH_COMPONENT(Light, Component)

    LightType type = LightType::Directional;
    Color color{1, 0.97f, 0.9f, 1};
    float intensity = 1;
    float range = 8;  // point lights
    bool shadows = true;
    Color ambient{0.35f, 0.37f, 0.42f, 1};  // the directional light's fill for the shade side
};

}  // namespace sh
