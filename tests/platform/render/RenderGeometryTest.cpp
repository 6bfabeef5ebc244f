// The renderer's pure geometry: image fills and frustum culling, checked without a context.
#include "platform/render/RenderComponents.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/WorldRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace sh {
namespace {

float Area(const std::vector<Vec2>& triangles) {
    float a = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vec2 u = triangles[i + 1] - triangles[i], v = triangles[i + 2] - triangles[i];
        a += std::abs(u.x * v.y - u.y * v.x) / 2;
    }
    return a;
}

bool AllInsideUnitRect(const std::vector<Vec2>& triangles) {
    for (const Vec2 p : triangles)
        if (p.x < -1e-5f || p.y < -1e-5f || p.x > 1 + 1e-5f || p.y > 1 + 1e-5f) return false;
    return true;
}

TEST(ImageFill, CoversTheFilledShareOfTheRectAndNothingOutsideIt) {
    struct Case {
        FillMethod method;
        float amount;
        float area;
    };
    // Radial fills are proportional to the angle, which is the area share only where the
    // sweep ends on a corner or an edge's middle; those are the points checked.
    const Case cases[] = {
        {FillMethod::Horizontal, 0.3f, 0.3f},  {FillMethod::Vertical, 0.7f, 0.7f},
        {FillMethod::Radial360, 0.25f, 0.25f}, {FillMethod::Radial360, 0.5f, 0.5f},
        {FillMethod::Radial360, 1.f, 1.f},     {FillMethod::Radial180, 0.5f, 0.5f},
        {FillMethod::Radial180, 1.f, 1.f},     {FillMethod::Radial90, 0.5f, 0.5f},
        {FillMethod::Radial90, 1.f, 1.f},      {FillMethod::Horizontal, 1.7f, 1.f},
    };
    for (const Case& c : cases) {
        const auto t = FillTriangles(c.method, c.amount);
        EXPECT_NEAR(Area(t), c.area, 0.01f) << int(c.method) << " at " << c.amount;
        EXPECT_TRUE(AllInsideUnitRect(t)) << int(c.method) << " at " << c.amount;
    }
    for (FillMethod m : {FillMethod::Horizontal, FillMethod::Radial360})
        EXPECT_TRUE(FillTriangles(m, 0).empty());
}

TEST(ImageFill, RadialFillStartsAtTheTopAndRunsClockwise) {
    // A quarter of a full circle fill is the upper-right quadrant of the rect.
    for (const Vec2 p : FillTriangles(FillMethod::Radial360, 0.25f)) {
        EXPECT_GE(p.x, 0.5f - 1e-5f);
        EXPECT_GE(p.y, 0.5f - 1e-5f);
    }
}

// Held upright, a phone's screen would show the house through a slot if the vertical view
// stayed as it is: it widens until the view across is a square screen's, within a limit.
TEST(CameraView, AnUprightScreenSeesAsMuchAcrossAsASquareOne) {
    Camera camera;
    camera.fieldOfView = 60;
    auto across = [&](float aspect) {  // the horizontal field of view, degrees
        const Mat4 p = camera.ProjectionMatrix(aspect);
        return glm::degrees(2 * std::atan(1 / p[0][0]));
    };
    auto up = [&](float aspect) {
        return glm::degrees(2 * std::atan(1 / camera.ProjectionMatrix(aspect)[1][1]));
    };
    struct Case {
        const char* name;
        float aspect, vertical, horizontal;
    };
    const Case cases[] = {
        {"landscape keeps its vertical view", 16.f / 9.f, 60.f, 91.49f},
        {"square", 1.f, 60.f, 60.f},
        {"upright phone", 9.f / 16.f, 91.49f, 60.f},
        // Past the limit the view across narrows again rather than bending the picture further.
        {"very tall", 0.3f, Camera::kMostPortraitView, 39.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(up(c.aspect), c.vertical, 0.05f);
        EXPECT_NEAR(across(c.aspect), c.horizontal, 0.05f);
    }
}

// The player's field of view is the player's camera's: a cut-scene camera keeps its framing.
TEST(CameraView, TheChosenFieldOfViewReplacesOnlyTheMainCamerasOwn) {
    Engine engine;
    GameObject* player = GameObject::Create(engine, "PlayerCamera");
    player->SetTag("MainCamera");
    Camera* main = player->AddComponent<Camera>();
    Camera* other = GameObject::Create(engine, "CatchCamera")->AddComponent<Camera>();
    main->fieldOfView = other->fieldOfView = 60;
    Camera::SetChosenFieldOfView(engine, 80);
    EXPECT_FLOAT_EQ(main->VerticalFieldOfView(16.f / 9.f), 80);
    EXPECT_FLOAT_EQ(other->VerticalFieldOfView(16.f / 9.f), 60);
    // Upright, the chosen view is widened as the scene's own would be.
    EXPECT_GT(main->VerticalFieldOfView(9.f / 16.f), 80);
    Camera::SetChosenFieldOfView(engine, std::nanf(""));
    EXPECT_FLOAT_EQ(main->VerticalFieldOfView(16.f / 9.f), 60) << "a bad one leaves the scene's";
}

TEST(FrustumCulling, KeepsBoxesInViewAndDropsThoseBehindOrBeyondTheFarPlane) {
    // The engine's axes: looking down +Z from the origin.
    const Mat4 viewProj = glm::perspectiveLH_NO(glm::radians(60.f), 16.f / 9.f, 0.1f, 50.f) *
                          glm::lookAtLH(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    struct Case {
        Vec3 center;
        float half;
        bool visible;
    };
    const Case cases[] = {
        {{0, 0, 10}, 0.5f, true},    // ahead
        {{0, 0, -10}, 0.5f, false},  // behind
        {{0, 0, 60}, 0.5f, false},   // beyond the far plane
        {{30, 0, 10}, 0.5f, false},  // off to the right
        {{8, 0, 10}, 3.f, true},     // straddling the right edge
        {{0, 0, 0}, 0.5f, true},     // around the eye
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxInFrustum(viewProj, c.center - Vec3(c.half), c.center + Vec3(c.half)),
                  c.visible)
            << c.center.x << " " << c.center.y << " " << c.center.z;
}

}  // namespace
}  // namespace sh
