// Shared scene kit for the physics world tests: body makers for the usual props, and a recorder
// that folds a run's events into one readable line per pair and kind.
#pragma once

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/EngineErrors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace sh::test {

inline constexpr float kDt = 1.0f / 60.0f;

inline BodyDesc StaticBox(std::uint64_t user, glm::vec3 position, glm::vec3 half,
                          bool trigger = false, std::uint32_t layer = kDefaultLayer) {
    BodyDesc d;
    d.userId = user;
    d.kind = BodyKind::Static;
    d.position = position;
    d.layer = layer;
    d.shapes.push_back(ShapeDesc::Box(half).AsTrigger(trigger));
    return d;
}

// A 40 x 40 m slab whose top face is y = 0.
inline BodyDesc Floor(std::uint64_t user = 1) {
    return StaticBox(user, {0.0f, -0.5f, 0.0f}, {20.0f, 0.5f, 20.0f});
}

inline BodyDesc DynamicBox(std::uint64_t user, glm::vec3 position, glm::vec3 half,
                           std::uint32_t layer = kDefaultLayer) {
    BodyDesc d;
    d.userId = user;
    d.kind = BodyKind::Dynamic;
    d.position = position;
    d.layer = layer;
    d.shapes.push_back(ShapeDesc::Box(half));
    return d;
}

inline BodyDesc DynamicSphere(std::uint64_t user, glm::vec3 position, float radius) {
    BodyDesc d;
    d.userId = user;
    d.kind = BodyKind::Dynamic;
    d.position = position;
    d.shapes.push_back(ShapeDesc::Sphere(radius));
    return d;
}

// The player: a kinematic capsule 1.8 m tall standing with its feet at `feet`.
inline BodyDesc PlayerCapsule(std::uint64_t user, glm::vec3 feet,
                              std::uint32_t layer = kPlayerLayer) {
    BodyDesc d;
    d.userId = user;
    d.kind = BodyKind::Kinematic;
    d.position = feet + glm::vec3(0.0f, 0.9f, 0.0f);
    d.layer = layer;
    d.shapes.push_back(ShapeDesc::Capsule(0.3f, 1.8f));
    return d;
}

// Records events per step and folds them: "TriggerEnter 10-20 @7", "TriggerStay 10-20 @8..17".
// Names are user ids (with the collider's index for bodies that have several), A first. Consecutive
// steps of one kind for one pair merge into a range.
class EventLog {
public:
    void Record(int step, const std::vector<ContactEvent>& events, const PhysicsWorld& world) {
        for (const ContactEvent& e : events) {
            entries_.push_back({step, e});
            Label(world, e.colliderA, e.bodyA, e.userA);
            Label(world, e.colliderB, e.bodyB, e.userB);
        }
    }

    std::vector<std::string> Lines(bool withSteps = true) const {
        struct Run {
            std::string head;
            int first;
            int last;
        };
        std::vector<Run> runs;
        std::map<std::string, std::size_t> open;  // head -> index of its latest run
        for (const auto& [step, e] : entries_) {
            std::string head = std::string(ToString(e.kind)) + " " + labels_.at(e.colliderA) + "-" +
                               labels_.at(e.colliderB);
            auto it = open.find(head);
            if (it != open.end() && runs[it->second].last == step - 1) {
                runs[it->second].last = step;
                continue;
            }
            open[head] = runs.size();
            runs.push_back({head, step, step});
        }
        std::vector<std::string> lines;
        for (const Run& r : runs) {
            if (!withSteps) {
                lines.push_back(r.head);
            } else if (r.first == r.last) {
                lines.push_back(r.head + " @" + std::to_string(r.first));
            } else {
                lines.push_back(r.head + " @" + std::to_string(r.first) + ".." +
                                std::to_string(r.last));
            }
        }
        return lines;
    }

    const std::vector<std::pair<int, ContactEvent>>& Entries() const { return entries_; }

private:
    // "user", or "user:n" for the n-th collider of a body that has several.
    void Label(const PhysicsWorld& world, ColliderId collider, BodyId body, std::uint64_t user) {
        if (labels_.count(collider)) return;
        std::string label = std::to_string(user);
        if (world.HasBody(body)) {
            std::vector<ColliderId> all = world.Colliders(body);
            if (all.size() > 1) {
                for (std::size_t i = 0; i < all.size(); ++i) {
                    if (all[i] == collider) label += ":" + std::to_string(i);
                }
            }
        }
        labels_[collider] = label;
    }

    std::vector<std::pair<int, ContactEvent>> entries_;
    std::map<ColliderId, std::string> labels_;
};

// Silences the engine log for a test and keeps what was written. An engine error line the test
// did not declare with ExpectEngineError fails it, as the shared fixtures' teardown does.
class LogCapture : public EngineErrorCheck {
public:
    LogCapture() {
        Logger::Current().SetEcho(false);
        Logger::Current().ClearCapture();
        Logger::Current().StartCapture();
    }
    ~LogCapture() {
        CheckEngineErrors(Logger::Current());
        Logger::Current().ClearCapture();
        Logger::Current().SetEcho(true);
    }
    bool Contains(const std::string& text) const {
        for (const std::string& line : Logger::Current().CapturedTexts(true)) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::size_t Count() const { return Logger::Current().CapturedTexts(true).size(); }
};

}  // namespace sh::test
