// Planning a way to what a task needs: which of its objects to reach by the shortest way, where
// to stand to throw at a pane or to open a door with Q, which door opens a way the floor does not
// reach, and the last step onto the object itself.
#include "gameplay/Task.h"
#include "gameplay/TaskManager.h"
#include "gameplay/UIController.h"
#include "gameplay/pickupItem.h"
#include "main/bots/BotMind.h"
#include "platform/kit/Kit.h"
#include "platform/kit/KitQueries.h"
#include "platform/kit/Neighbour.h"
#include "props/Door.h"
#include "props/EventTrig.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace sh::bot {

namespace {

// The middle of what the player must touch: its trigger if it has one, else its first collider.
Vec3 TargetPoint(const GameObject& o) {
    const Collider* chosen = nullptr;
    for (auto& c : o.components()) {
        auto* col = dynamic_cast<const Collider*>(c.get());
        if (!col || !col->enabled()) continue;
        if (!chosen || (col->isTrigger && !chosen->isTrigger)) chosen = col;
    }
    const Vec3 center = chosen ? chosen->center : Vec3(0);
    return Vec3(o.transform()->LocalToWorld() * glm::vec4(center, 1));
}

// A box's world frame: its middle, its thin axis (the normal of a pane or a door leaf), its
// long axis and the lengths along both.
struct Slab {
    Vec3 center, normal, along;
    float length = 0;
    float height = 0;
};

Slab SlabOf(const BoxCollider& box) {
    const Transform* t = box.transform();
    const Vec3 size = box.size * t->lossyScale();
    Slab s;
    s.center = Vec3(t->LocalToWorld() * glm::vec4(box.center, 1));
    const Quat r = t->rotation();
    const Vec3 x = r * Vec3(1, 0, 0), z = r * Vec3(0, 0, 1);
    const bool thinX = std::fabs(size.x) < std::fabs(size.z);
    s.normal = glm::normalize(Vec3((thinX ? x : z).x, 0, (thinX ? x : z).z));
    s.along = glm::normalize(Vec3((thinX ? z : x).x, 0, (thinX ? z : x).z));
    s.length = std::fabs(thinX ? size.z : size.x);
    s.height = std::fabs(size.y);
    return s;
}

template <class T, class F>
void Each(const GameObject& o, F&& visit) {
    for (auto& c : o.components())
        if (T* t = dynamic_cast<T*>(c.get())) visit(*t);
    for (auto& child : o.children()) Each<T>(*child, visit);
}

template <class T>
std::vector<T*> AllOf(const Engine& engine) {
    return engine.FindComponents<T>(true);
}

bool IsCarried(const Task& t) {
    return t.picupItem && t.showItemOnPlayerHand;
}

}  // namespace

std::vector<const BoxCollider*> Leaves(const Door& door) {
    std::vector<const BoxCollider*> out;
    if (const Animation* animation = door._Animation.Get())
        Each<BoxCollider>(*animation->gameObject(), [&](BoxCollider& b) {
            if (!b.isTrigger && b.gameObject()->activeInHierarchy()) out.push_back(&b);
        });
    return out;
}

bool Closed(const Door& door) {
    const Animation* animation = door._Animation.Get();
    return animation && door.num == 0 && !animation->isPlaying();
}

bool Crosses(const BoxCollider& leaf, const Vec3& a, const Vec3& b, float margin) {
    const Slab s = SlabOf(leaf);
    const float above = s.center.y - std::min(a.y, b.y);
    if (above < 0 || above > s.height) return false;
    const float halfAlong = s.length * 0.5f + margin, halfAcross = 0.05f + margin;
    for (int k = 0; k <= 10; ++k) {
        const Vec3 p = a + (b - a) * (float(k) / 10.f) - s.center;
        if (std::fabs(glm::dot(p, s.along)) <= halfAlong &&
            std::fabs(glm::dot(Vec3(p.x, 0, p.z), s.normal)) <= halfAcross)
            return true;
    }
    return false;
}

// Walks to the task's object and touches it; an item on offer is taken with the pick-up button.
bool Mind::Approach(Task& task, std::string& error) {
    const Ref<GameObject> object = task.gameObject();
    const Vec3 target = TargetPoint(*object.Get());
    UIController* hud = world_.Hud();
    auto offered = [&] {
        return hud && Shown(hud->pickupButtun) && pickupItem::_itemToPic.Get() == object.Get();
    };
    auto done = [&] {
        if (IsCarried(task)) return pickupItem::InHand(object.Get()) || offered();
        if (task.picupItem)
            return offered() || TaskManager::StoredTaskValue(run_.engine, task.taskNumber) == 1;
        return TaskManager::StoredTaskValue(run_.engine, task.taskNumber) == 1;
    };
    if (!Travel(target, 0.3f, error, done)) return false;
    // The last step: straight at it, as a player leans into what the floor stops short of.
    // Pressed against something (a bed, a low ledge), it jumps up onto it.
    const double start = run_.engine.clock().unscaledTime;
    double movedAt = start;
    float nearest = Flat(world_.Feet(), target);
    int jumps = 0;
    while (!done() && object.Get() && object.Get()->activeInHierarchy() &&
           run_.engine.clock().unscaledTime - start < 4) {
        if (CheckCaught(error)) return false;
        if (hud && Shown(hud->taskNeedToComplete)) break;
        const float yaw = hands_.SteerTowards(target);
        hands_.Hold(KeyCode::W, std::fabs(yaw) < 30 && Flat(world_.Feet(), target) > 0.15f);
        hands_.Frame();
        const double now = run_.engine.clock().unscaledTime;
        if (Flat(world_.Feet(), target) < nearest - 0.02f) {
            nearest = Flat(world_.Feet(), target);
            movedAt = now;
        } else if (now - movedAt > 0.4 && jumps < 3) {
            hands_.Press(KeyCode::Space);
            ++jumps;
            movedAt = now;
        }
    }
    hands_.Hold(KeyCode::W, false);
    if (task.picupItem && offered()) {
        if (!hands_.Tap(hud->pickupButtun.Get(), error)) return false;
        hands_.Frame();
    }
    WaitFor(0.3, [&] {
        return TaskManager::StoredTaskValue(run_.engine, task.taskNumber) == 1 ||
               pickupItem::InHand(object.Get());
    });
    return true;
}

// Throws a carried item at a pane until it breaks: picks one up first, then stands a few
// metres off with a clear line to the glass, faces it and holds the drop button.
bool Mind::Break(Breakable& glass, int number, std::string& error) {
    const Ref<GameObject> pane = glass.gameObject();
    if (!pickupItem::GetPickedItem()) {
        Task* item = nullptr;
        float bestLength = INFINITY;
        for (Task* t : AllOf<Task>(run_.engine)) {
            if (!IsCarried(*t) || !t->gameObject()->activeInHierarchy() ||
                pickupItem::InHand(t->gameObject()))
                continue;
            auto path = world_.PathTo(TargetPoint(*t->gameObject()));
            if (path.empty()) continue;
            // An item of the same task first: it is the one the level means for this pane.
            const float length = PathLength(path) + (t->taskNumber == number ? 0.f : 1000.f);
            if (length < bestLength) bestLength = length, item = t;
        }
        if (!item) {
            error = "nothing to throw at " + pane.Get()->Path();
            return false;
        }
        if (!Approach(*item, error)) return false;
        if (!pickupItem::GetPickedItem()) {
            error = "could not take " + item->gameObject()->Path() + " to throw";
            return false;
        }
    }
    const BoxCollider* box = pane.Get()->GetComponent<BoxCollider>();
    if (!box) {
        error = pane.Get()->Path() + " has no box to aim at";
        return false;
    }
    const Slab slab = SlabOf(*box);
    const CameraControl* look = world_.Look();
    const float eyeHeight = look ? look->transform()->position().y - world_.Feet().y : 1.6f;
    std::vector<Vec3> bestPath;
    float bestLength = INFINITY;
    for (float side : {1.f, -1.f}) {
        for (float d : {1.5f, 2.f, 2.5f, 1.2f, 3.f}) {
            const Vec3 want = slab.center + slab.normal * (side * d) - Vec3(0, eyeHeight, 0);
            auto at = world_.OnMesh(want);
            if (!at || Flat(*at, want) > 0.4f) continue;
            if (!world_.Clear(*at + Vec3(0, eyeHeight, 0), slab.center, pane.Get())) continue;
            auto path = world_.PathTo(*at);
            if (path.empty() || PathLength(path) >= bestLength) continue;
            bestLength = PathLength(path);
            bestPath = path;
        }
    }
    if (bestPath.empty()) {
        error = "no place to throw at " + pane.Get()->Path() + " from";
        return false;
    }
    if (!Travel(bestPath.back(), 0.15f, error)) return false;
    if (!hands_.TurnTo(slab.center, error)) return false;
    UIController* hud = world_.Hud();
    if (!hud || !hands_.HoldButton(hud->dropButtun.Get(), 0.45, error)) return false;
    WaitFor(1.5, [&] { return !pane.Get() || glass.broken; });
    return true;
}

// Takes the item the zone waits for (by its name) and walks into the zone holding it.
bool Mind::CarryInto(EventTrig& zone, std::string& error) {
    const std::string name = zone.Trigger.Get()->name();
    Task* item = nullptr;
    for (Task* t : AllOf<Task>(run_.engine))
        if (t->gameObject()->name() == name && t->gameObject()->activeInHierarchy() && t->picupItem)
            item = t;
    if (!item) {
        error = zone.gameObject()->Path() + " waits for '" + name + "', and there is none to carry";
        return false;
    }
    if (!pickupItem::InHand(item->gameObject())) {
        if (!Approach(*item, error)) return false;
        if (!pickupItem::InHand(item->gameObject())) {
            error = "could not take " + item->gameObject()->Path() + " to carry";
            return false;
        }
    }
    const Ref<GameObject> shows = zone.NachObject.Get();
    if (!Travel(TargetPoint(*zone.gameObject()), 0.3f, error,
                [&] { return shows.Get() && shows.Get()->activeInHierarchy(); }))
        return false;
    WaitFor(0.5, [&] { return shows.Get() && shows.Get()->activeInHierarchy(); });
    return true;
}

// A door is worked with Q in one of two ways: from the player's view, looking at its leaf
// within reach, or from its latch, whose look ray must meet the player standing in it.
bool Mind::OpenDoor(Door& door, std::string& error) {
    Animation* animation = door._Animation.Get();
    PlayerController* body = world_.Body();
    if (!animation || !body) return false;
    const bool fromView = kit::IsUnder(door.gameObject(), body->gameObject()->root());
    std::vector<Vec3> bestPath;
    Vec3 aimAt(0);
    float bestLength = INFINITY;
    auto consider = [&](const Vec3& want, const Vec3& aim, float within) {
        auto at = world_.OnMesh(want);
        if (!at || Flat(*at, want) > within) return;
        auto path = world_.PathTo(*at);
        if (path.empty() || PathLength(path) >= bestLength) return;
        bestLength = PathLength(path);
        bestPath = path;
        aimAt = aim;
    };
    if (fromView) {
        const Vec3 pivot = animation->transform()->position();
        for (const BoxCollider* leaf : Leaves(door)) {
            const Slab slab = SlabOf(*leaf);
            float swing = 0;
            for (float s : {-0.5f, 0.5f})
                swing = std::max(swing, Flat(pivot, slab.center + slab.along * (s * slab.length)));
            const float reach = std::max(0.5f, door.RayDistance * 0.88f);
            for (float side : {1.f, -1.f}) {
                for (float along = -0.4f; along <= 0.41f; along += 0.2f) {
                    const Vec3 want = slab.center + slab.normal * (side * reach) +
                                      slab.along * (along * slab.length);
                    if (Flat(want, pivot) < swing + 0.2f) continue;
                    Vec3 aim = slab.center + slab.along * (along * slab.length);
                    aim.y = std::clamp(want.y + 1.6f, slab.center.y - slab.height * 0.4f,
                                       slab.center.y + slab.height * 0.4f);
                    const Vec3 eye(want.x, aim.y, want.z);
                    if (glm::distance(eye, aim) > door.RayDistance - 0.1f) continue;
                    consider(want, aim, 0.4f);
                }
            }
        }
    } else {
        // Anywhere along the latch's ray, on the floor beneath it.
        const Vec3 origin = door.transform()->position();
        const Vec3 ray = door.transform()->forward();
        for (float t = 0.3f; t < door.RayDistance - 0.2f; t += 0.3f)
            consider(origin + ray * t - Vec3(0, origin.y - world_.Feet().y, 0), Vec3(0), 0.12f);
    }
    if (bestPath.empty()) {
        error = "no place to open " + door.gameObject()->Path() + " from";
        return false;
    }
    if (!Travel(bestPath.back(), 0.06f, error, {}, false)) return false;
    if (fromView && !hands_.TurnTo(aimAt, error)) return false;
    hands_.Press(KeyCode::Q);
    hands_.Frame();
    if (!WaitFor(0.2, [&] { return animation->isPlaying() || door.num != 0; })) {
        error = "Q did nothing at " + door.gameObject()->Path();
        return false;
    }
    WaitFor(6, [&] { return !animation->isPlaying(); });
    run_.out << "bot: opened " << animation->gameObject()->Path() << " with Q from "
             << V(world_.Feet());
    for (const BoxCollider* leaf : Leaves(door)) {
        const Slab s = SlabOf(*leaf);
        run_.out << "; leaf " << V(s.center) << " along " << V(s.along) << " " << s.length;
    }
    run_.out << "\n";
    // The leaf stands somewhere else now: beside the doorway, or out of the way it walled up.
    world_.RebakeIfChanged();
    return true;
}

// The goal lies where the floor does not reach: try the closed doors until one opens the way.
bool Mind::OpenDoorTowards(const Vec3& goal, std::string& error) {
    for (Door* door : world_.Doors()) {
        if (!Closed(*door)) continue;
        std::string why;
        if (!OpenDoor(*door, why)) {
            if (caught_) {
                error = why;
                return false;
            }
            continue;
        }
        if (!world_.PathTo(goal).empty()) return true;
    }
    error = "no way over the floor to " + V(goal) + ", and no closed door the bot can open on it";
    return false;
}

bool Mind::DoTask(int number, std::string& error) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (TaskManager::StoredTaskValue(run_.engine, number) == 1) return true;
        if (CheckCaught(error)) return false;
        // What the last step did (planks taken down, a pane broken) may change the ways.
        world_.RebakeIfChanged();
        const auto objects = world_.TaskObjects(number);
        // Something shown to reach or take, by the shortest way.
        Task* best = nullptr;
        Vec3 unreachable(0);
        bool blocked = false;
        float bestLength = INFINITY;
        for (Task* t : objects) {
            if (!t->gameObject()->activeInHierarchy() || IsCarried(*t)) continue;
            const Vec3 target = TargetPoint(*t->gameObject());
            auto path = world_.PathTo(target);
            if (path.empty()) {
                blocked = true;
                unreachable = target;
                continue;
            }
            if (PathLength(path) < bestLength) bestLength = PathLength(path), best = t;
        }
        if (best) {
            if (!Approach(*best, error)) return false;
            UIController* hud = world_.Hud();
            if (TaskManager::StoredTaskValue(run_.engine, number) != 1 && hud &&
                Shown(hud->taskNeedToComplete)) {
                error = "the task wants another done first";
                return false;
            }
            continue;
        }
        if (blocked) {
            if (!OpenDoorTowards(unreachable, error)) return false;
            continue;
        }
        // Hidden: shown once a pane that stands for it breaks.
        Breakable* pane = nullptr;
        for (Task* t : objects) {
            if (t->gameObject()->activeInHierarchy()) continue;
            for (Breakable* b : AllOf<Breakable>(run_.engine)) {
                GameObject* form = b->brokenForm.Get();
                if (!b->broken && b->gameObject()->activeInHierarchy() && form &&
                    kit::IsUnder(t->gameObject(), form))
                    pane = b;
            }
        }
        if (pane) {
            if (!Break(*pane, number, error)) return false;
            continue;
        }
        // Hidden until an item of a certain name is carried into a zone.
        EventTrig* zone = nullptr;
        for (Task* t : objects) {
            if (t->gameObject()->activeInHierarchy()) continue;
            for (EventTrig* z : AllOf<EventTrig>(run_.engine)) {
                GameObject* shows = z->NachObject.Get();
                if (shows && z->Trigger.Get() && !z->DestroyYesNo &&
                    z->gameObject()->activeInHierarchy() && kit::IsUnder(t->gameObject(), shows))
                    zone = z;
            }
        }
        if (zone) {
            if (!CarryInto(*zone, error)) return false;
            continue;
        }
        // Only items to carry: take one.
        for (Task* t : objects) {
            if (IsCarried(*t) && t->gameObject()->activeInHierarchy() &&
                !pickupItem::InHand(t->gameObject())) {
                best = t;
                break;
            }
        }
        if (best) {
            if (!Approach(*best, error)) return false;
            continue;
        }
        error = "nothing the bot knows how to do makes this task done (" +
                std::to_string(objects.size()) + " object(s) stand for it)";
        return false;
    }
    error = "ten tries and the task is still open";
    return false;
}

}  // namespace sh::bot
