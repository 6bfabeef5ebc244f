/*
 * Reads keyframed clips from JSON and writes their values onto transforms. The loader registered
 * by InstallAnimationClips reads and parses a file, and ParseAnimationClip checks it and builds
 * the curves. During play, SampleInto evaluates each curve at the given time and sets the matching
 * local property. Evaluate relies on the rising key times that the parser enforces.
 */
#include "platform/anim/AnimationClip.h"

#include "platform/core/Assets.h"
#include "platform/core/JsonFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace sh {

namespace {

// Slope at key i for a smooth curve: the secant through the neighbours, flat at the ends so a
// door settles into its stops instead of hitting them.
Vec3 SmoothSlope(const std::vector<AnimationKey>& k, size_t i) {
    // The end keys lack a neighbour on one side, so this check also keeps both lookups below
    // inside the list.
    if (i == 0 || i + 1 >= k.size()) return Vec3(0);
    // With keys at 0, 1 and 3 seconds and values 0, 10 and 30, the slope at the middle key is 30 /
    // 3 = 10 per second.
    const float dt = k[i + 1].time - k[i - 1].time;
    return dt > 0 ? (k[i + 1].value - k[i - 1].value) / dt : Vec3(0);
}

// On failure some components may already be written, so the caller must discard the result.
bool ReadVec3(const Json& v, Vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!v[i].is_number()) return false;
        out[int(i)] = v[i].get<float>();
        if (!std::isfinite(out[int(i)])) return false;
    }
    return true;
}

}  // namespace

Vec3 AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return Vec3(0);
    // Outside its keys a curve holds its first or last value; a single key therefore gives a
    // constant.
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than the time; the one before it starts the segment. With keys at
    // 0, 1 and 3 seconds, time 1.5 finds index 2, so the segment runs from key 1 to key 2. The end
    // checks above guarantee that a finite time has a key on each side.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    const size_t i = size_t(next - keys.begin()) - 1;
    const AnimationKey& a = keys[i];
    const AnimationKey& b = keys[i + 1];
    const float span = b.time - a.time;
    if (!(span > 0)) return b.value;
    const float u = (time - a.time) / span;
    if (!smooth) return Lerp(a.value, b.value, u);
    // Cubic Hermite between the two keys.
    const float u2 = u * u, u3 = u2 * u;
    // The slopes are per second while u runs from 0 to 1 over the segment, so each is scaled by
    // the segment's length.
    const Vec3 ma = SmoothSlope(keys, i) * span, mb = SmoothSlope(keys, i + 1) * span;
    // With only two keys, 0 and 90, both slopes are flat: at u = 0.25 the result is 0.15625 * 90,
    // about 14.1, where a linear curve gives 22.5.
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * ma + (-2 * u3 + 3 * u2) * b.value +
           (u3 - u2) * mb;
}

void AnimationClip::SampleInto(GameObject& root, float time) const {
    for (const auto& c : curves) {
        GameObject* target = c.path.empty() ? &root : root.Find(c.path);
        // A curve whose child is not found is skipped, and the other curves still apply.
        if (!target) continue;
        Transform* t = target->transform();
        const Vec3 v = c.Evaluate(time);
        switch (c.property) {
            case AnimProperty::LocalPosition:
                t->localPosition = v;
                break;
            case AnimProperty::LocalEulerAngles:
                // The angles are interpolated as plain numbers before they become a rotation, so a
                // linear curve from 0 to 360 makes a full turn and stands at 180 halfway.
                t->localRotation = FromEuler(v);
                break;
            case AnimProperty::LocalScale:
                t->localScale = v;
                break;
        }
    }
}

// Stops at the first fault and returns no partial clip; the error names the place by index, such
// as curves[0].keys[2].
std::shared_ptr<AnimationClip> ParseAnimationClip(const Json& d, std::string& error) {
    if (!d.is_object()) {
        error = "a clip is a JSON object";
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    // Looked up only after contains, because indexing a constant JSON object with an absent key is
    // not allowed.
    const Json& length = d.contains("length") ? d["length"] : Json();
    // Zero is accepted: Animation then shows the pose and ends at its next update, while Animator
    // ignores such a clip.
    if (!length.is_number() || !std::isfinite(length.get<float>()) || length.get<float>() < 0) {
        error = "'length' must be a number of seconds, 0 or more";
        return nullptr;
    }
    clip->length = length.get<float>();
    if (!d.contains("curves") || !d["curves"].is_array()) {
        error = "'curves' must be an array";
        return nullptr;
    }
    for (size_t ci = 0; ci < d["curves"].size(); ++ci) {
        const Json& c = d["curves"][ci];
        const std::string where = "curves[" + std::to_string(ci) + "]";
        if (!c.is_object()) {
            error = where + " is not an object";
            return nullptr;
        }
        AnimationCurve curve;
        curve.path = c.value("path", "");
        const std::string property = c.value("property", "");
        if (property == "localPosition")
            curve.property = AnimProperty::LocalPosition;
        else if (property == "localEulerAngles")
            curve.property = AnimProperty::LocalEulerAngles;
        else if (property == "localScale")
            curve.property = AnimProperty::LocalScale;
        else {
            error = where + ": unknown property '" + property +
                    "' (localPosition, localEulerAngles or localScale)";
            return nullptr;
        }
        const std::string tangents = c.value("tangents", "linear");
        if (tangents != "linear" && tangents != "smooth") {
            error = where + ": tangents are 'linear' or 'smooth', not '" + tangents + "'";
            return nullptr;
        }
        curve.smooth = tangents == "smooth";
        // An empty key list is refused here, so a parsed curve has at least one value to give.
        if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty()) {
            error = where + ": 'keys' must be a non-empty array";
            return nullptr;
        }
        for (size_t ki = 0; ki < c["keys"].size(); ++ki) {
            const Json& k = c["keys"][ki];
            AnimationKey key;
            const std::string kw = where + ".keys[" + std::to_string(ki) + "]";
            if (!k.is_object() || !k.contains("time") || !k["time"].is_number() ||
                !std::isfinite(k["time"].get<float>())) {
                error = kw + ": needs a number 'time'";
                return nullptr;
            }
            key.time = k["time"].get<float>();
            if (!k.contains("value") || !ReadVec3(k["value"], key.value)) {
                error = kw + ": 'value' must be three numbers";
                return nullptr;
            }
            // Equal times are refused as well as falling ones, since the segment search needs
            // sorted keys and the interpolation divides by the gap between them. Times 0, 1, 1
            // fail at keys[2].
            if (!curve.keys.empty() && key.time <= curve.keys.back().time) {
                error = kw + ": key times must rise";
                return nullptr;
            }
            curve.keys.push_back(key);
        }
        clip->curves.push_back(std::move(curve));
    }
    return clip;
}

void InstallAnimationClips(Engine& engine) {
    engine.assets().RegisterLoader<AnimationClip>(
        [](const std::string& full, std::string& error) -> std::shared_ptr<Asset> {
            std::string text;
            if (!ReadAssetFile(full, kMaxClipFileBytes, text, error)) {
                error = "no such animation clip (" + error + ")";
                return nullptr;
            }
            Json d;
            if (!ParseJson(text, d, error)) {
                error = "not valid JSON (" + error + ")";
                return nullptr;
            }
            auto clip = ParseAnimationClip(d, error);
            if (!clip) return nullptr;
            std::string name = std::filesystem::path(full).filename().string();
            // Cut at the first dot, so "door.anim.json" is named "door"; a name without a dot
            // stays whole.
            clip->name = name.substr(0, name.find('.'));
            return clip;
        });
}

}  // namespace sh
