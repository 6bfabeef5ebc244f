// A keyframed clip of transform curves (local position, local Euler rotation, local scale) for
// the object that plays it or a child by path. Clips are JSON assets:
//   { "length": 1.0,
//     "curves": [ { "path": "", "property": "localEulerAngles", "tangents": "smooth",
//                   "keys": [ {"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]} ] }
//                   ] }
// "linear" tangents join the keys with straight lines; "smooth" ones pass through every key
// with a continuous slope that flattens at the first and last key.
#pragma once

#include "platform/core/Core.h"

#include <memory>
#include <string>
#include <vector>

namespace sh {

enum class AnimProperty { LocalPosition, LocalEulerAngles, LocalScale };

struct AnimationKey {
    float time = 0;
    Vec3 value{0, 0, 0};
};

struct AnimationCurve {
    std::string path;  // "" for the playing object itself
    AnimProperty property = AnimProperty::LocalPosition;
    bool smooth = false;
    std::vector<AnimationKey> keys;  // ascending in time, at least one

    Vec3 Evaluate(float time) const;
};

struct AnimationClip : Asset {
    std::string name;  // the file name without folders and extensions
    float length = 0;  // seconds
    std::vector<AnimationCurve> curves;

    // Puts every curve's value at `time` on `root` and its children.
    void SampleInto(GameObject& root, float time) const;
};

// Null with `error` saying where the description is wrong.
std::shared_ptr<AnimationClip> ParseAnimationClip(const Json& description, std::string& error);

// Registers the clip loader for scene files; called once per engine by the front end and by
// tests that load clips.
void InstallAnimationClips(Engine& engine);

}  // namespace sh
