#!/usr/bin/env python3
"""Writes the levels mode of the play scene from the table below: every level with its waves of
armed enemies and its friendly characters, the level controller, the HUD's level strip and
result popup, and the start button's call that starts a level's clock.

It owns exactly these parts of assets/scenes/Gameplay.json and rewrites nothing else:
  - the root objects "Levels" and "LevelsController";
  - the HUD's children "LevelStatus" and "LevelResult";
  - the one LevelsController call on HUD/PopupGameStart/Panel/StartButton.
Enemies and friendlies stand at offsets from the story's start points (StartPoints/Start0..2),
so they follow the house when its start points move: re-run this script after that.

    scripts/make_levels.py            rewrite the scene
    scripts/make_levels.py --check    fail when the committed scene is not what it would write
"""
import argparse
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCENE = ROOT / "assets" / "scenes" / "Gameplay.json"
sys.path.insert(0, str(ROOT / "scripts"))
from scene_format import format_scene  # noqa: E402

# Each level: its variant and times, the start point, the head shots it asks for, and its waves.
# A wave lists who stands where: ("enemy" | "armoured" | "friend", right, forward), in metres
# from the start point as the player faces at the start (negative forward: behind the player).
# "armoured" enemies only go down to a head shot. "opening": seconds the enemies hold their fire
# after Start.
LEVELS = [
    {"type": "LevelTimeTrial", "levelsTime": 90, "timeFor3Star": 60, "timeFor2Star": 30,
     "start": "Start0", "headShots": 0, "cash": 100, "opening": 4,
     "message": "限时关卡：打倒院子里的两个坏蛋！",
     "waves": [[("enemy", -2.5, 6.5), ("enemy", 2.5, 7.5)]]},
    {"type": "LevelFreeTime", "timeFor3Star": 60, "timeFor2Star": 120,
     "start": "Start1", "headShots": 0, "cash": 150, "opening": 2,
     "message": "慢慢来，但别打到穿绿衣服的朋友。",
     "waves": [[("enemy", -3, 7), ("friend", 0, 8), ("enemy", 3, 7)],
               [("enemy", -4, -6), ("enemy", 4, -7)]]},
    {"type": "LevelTimeTrial", "levelsTime": 100, "timeFor3Star": 60, "timeFor2Star": 30,
     "start": "Start2", "headShots": 2, "cash": 200,
     "message": "限时关卡：至少爆头两次。",
     "waves": [[("enemy", -2, 7), ("enemy", 3, 8)],
               [("enemy", -6, 2), ("friend", 6, 3), ("enemy", 7, 1)]]},
    {"type": "LevelFreeTime", "timeFor3Star": 90, "timeFor2Star": 180,
     "start": "Start0", "headShots": 0, "cash": 250,
     "message": "三波敌人，一波接一波。",
     "waves": [[("enemy", -3, 7), ("friend", 1, 7.5), ("enemy", 4, 7)],
               [("enemy", -6, -5), ("enemy", 6, -5), ("friend", 0, -7)],
               [("enemy", -7, 3), ("enemy", 0, 9), ("enemy", 7, 3), ("friend", -3, 9)]]},
    {"type": "LevelTimeTrial", "levelsTime": 120, "timeFor3Star": 75, "timeFor2Star": 40,
     "start": "Start1", "headShots": 3, "cash": 300,
     "message": "限时关卡：爆头三次，保护好朋友。",
     "waves": [[("enemy", -3, 7), ("enemy", 0, 8.5), ("enemy", 3, 7), ("friend", 5, 8)],
               [("enemy", -6, -4), ("friend", -2, -6), ("enemy", 2, -6), ("enemy", 6, -4),
                ("friend", 7, 2)]]},
    {"type": "LevelFreeTime", "timeFor3Star": 120, "timeFor2Star": 240,
     "start": "Start2", "headShots": 6, "cash": 400,
     "message": "他们穿着护甲：只有爆头才能打倒他们。",
     "waves": [[("armoured", -3, 7), ("friend", 0, 8), ("armoured", 3, 7)],
               [("armoured", -6, -4), ("armoured", 6, -4), ("friend", 0, -6)],
               [("armoured", -5, 5), ("armoured", 5, 5), ("friend", -2, 9), ("friend", 2, 9)]]},
]

ENEMY_COAT = [0.18, 0.18, 0.22, 1]
ARMOUR = [0.42, 0.45, 0.5, 1]
ENEMY_CAP = [0.7, 0.12, 0.1, 1]
FRIEND_SHIRT = [0.2, 0.75, 0.3, 1]
TROUSERS = [0.25, 0.25, 0.35, 1]
SKIN = [0.93, 0.75, 0.6, 1]
GUN_METAL = [0.12, 0.12, 0.12, 1]
WHITE = [1, 1, 1, 1]
GOLD = [1, 0.82, 0.2, 1]


def box(center, size, color, primitive="Box"):
    return {"type": "MeshRenderer", "primitive": primitive, "color": color, "center": center, "size": size}


def start_points(objects):
    points = next(o for o in objects if o.get("name") == "StartPoints")
    return {c["name"]: (c.get("position", [0, 0, 0]), c.get("rotation", [0, 0, 0])[1])
            for c in points["children"]}


def place(start, right, forward):
    (x, y, z), yaw = start
    t = math.radians(yaw)
    wx = x + right * math.cos(t) + forward * math.sin(t)
    wz = z - right * math.sin(t) + forward * math.cos(t)
    # Facing the player's start point.
    face = math.degrees(math.atan2(x - wx, z - wz))
    return [round(wx, 3), y, round(wz, 3)], round(face, 1)


def character(path, kind, position, yaw):
    """An enemy with a gun, or a friendly bystander; the body takes hits, the head more."""
    friend = kind == "friend"
    armoured = kind == "armoured"
    shirt = FRIEND_SHIRT if friend else (ARMOUR if armoured else ENEMY_COAT)
    comps = []
    if not friend:
        comps.append({"type": "EnemyGunner", "gun": path + "/Gun:Gun", "viewDistance": 14,
                      "eyeHeight": 1.55, "reactionSeconds": 1.2, "turnSpeed": 120})
    # A friendly goes down to any hit: hitting one is what costs the star.
    comps.append({"type": "CharacterDamage", "hitPoints": 5 if friend else 30, "friendly": friend})
    children = []
    if armoured:
        # Shots at the armour do nothing; the collider sits on a part of its own.
        children.append({"name": "Torso", "position": [0, 0.8, 0], "components": [
            {"type": "CapsuleCollider", "center": [0, 0, 0], "radius": 0.33, "height": 1.5},
            {"type": "BodyPart", "character": path + ":CharacterDamage", "damageMultiplier": 0}]})
    else:
        comps.append({"type": "CapsuleCollider", "center": [0, 0.75, 0], "radius": 0.33, "height": 1.5})
    children += [
        {"name": "Legs", "position": [0, 0.42, 0], "components": [box([0, 0, 0], [0.4, 0.84, 0.25], TROUSERS)]},
        {"name": "Chest", "position": [0, 1.15, 0], "components": [box([0, 0, 0], [0.54, 0.62, 0.3], shirt)]},
    ]
    head = [{"type": "SphereCollider", "center": [0, 0, 0], "radius": 0.2},
            box([0, 0, 0], [0.34, 0.36, 0.34], SKIN, "Sphere")]
    if not friend:
        # Only a foe's head scores: a head shot on a friend is no feat.
        head.insert(1, {"type": "BodyPart", "character": path + ":CharacterDamage",
                        "damageMultiplier": 3, "isHead": True})
    head_children = [{"name": "Cap", "position": [0, 0.15, 0],
                      "components": [box([0, 0, 0], [0.36, 0.1, 0.36], ENEMY_CAP if not friend else WHITE)]}]
    children.append({"name": "Head", "position": [0, 1.68, 0], "components": head, "children": head_children})
    if not friend:
        children.append({"name": "Gun", "position": [0.28, 1.3, 0.3], "components": [
            {"type": "Gun", "gunID": 0, "damage": 6, "range": 18, "secondsPerShot": 1.5,
             "muzzle": path + "/Gun/Muzzle", "impactImpulse": 0},
            box([0, 0, 0.1], [0.08, 0.12, 0.42], GUN_METAL)],
            "children": [{"name": "Muzzle", "position": [0, 0.05, 0.35]}]})
    return {"name": path.rsplit("/", 1)[1], "position": position, "rotation": [0, yaw, 0],
            "components": comps, "children": children}


def level_object(index, level, starts):
    name = "Level%d" % (index + 1)
    base = "Levels/" + name
    start = starts[level["start"]]
    waves, wave_objects = [], []
    for w, wave in enumerate(level["waves"]):
        wave_path = "%s/Wave%d" % (base, w + 1)
        people = []
        counts = {"enemy": 0, "friend": 0}
        for kind, right, forward in wave:
            key = "friend" if kind == "friend" else "enemy"
            counts[key] += 1
            label = ("Friend%d" if key == "friend" else "Enemy%d") % counts[key]
            position, yaw = place(start, right, forward)
            people.append(character(wave_path + "/" + label, kind, position, yaw))
        waves.append({"waveParent": wave_path, "levelsEnemy": counts["enemy"],
                      "levelsFriendly": counts["friend"]})
        wave_objects.append({"name": "Wave%d" % (w + 1), "active": False, "children": people})
    comp = {"type": level["type"], "LevelStartMessage": level["message"], "levelsWave": waves,
            "headShotCount": level["headShots"], "cashFor1Star": level["cash"],
            "playerStartPosition": "StartPoints/" + level["start"]}
    if level["type"] == "LevelTimeTrial":
        comp["levelsTime"] = level["levelsTime"]
    comp["timeFor3Star"] = level["timeFor3Star"]
    comp["timeFor2Star"] = level["timeFor2Star"]
    # The first levels hold their fire a while after Start: a new player reads the screen.
    if level.get("opening"):
        comp["openingSeconds"] = level["opening"]
    return {"name": name, "active": False, "components": [comp], "children": wave_objects}


def rect(anchor, position, size, stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}
    return {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor,
            "anchoredPosition": position, "sizeDelta": size}


def text(value, size, color=WHITE, alignment="MiddleCenter"):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": alignment, "color": color,
            "raycastTarget": False}


def label(name, position, size, value, font, color=WHITE):
    return {"name": name, "components": [rect([0.5, 0.5], position, size), text(value, font, color)]}


def button(name, position, value, method, color):
    return {"name": name, "components": [
        rect([0.5, 0.5], position, [210, 76]),
        {"type": "Image", "sprite": "sprites/button.png", "imageType": "Sliced", "color": color},
        {"type": "Button", "onClick": [{"target": "HUD/LevelResult", "component": "LevelResult",
                                        "method": method}]}],
        "children": [{"name": "Label", "components": [rect(None, None, None, True), text(value, 24)]}]}


def status_strip():
    """The level's strip at the top, a crosshair in the middle to aim with, a fire button."""
    bar = [0.95, 0.95, 0.95, 0.9]
    # Not a target for pointer events: the view is steered by the mouse only while nothing is
    # under the middle of the screen.
    def line(name, size):
        return {"name": name, "components": [rect([0.5, 0.5], [0, 0], size),
                                             {"type": "Image", "color": bar, "raycastTarget": False}]}
    return {"name": "LevelStatus", "active": False, "components": [
        rect(None, None, None, True),
        {"type": "LevelStatus", "label": "HUD/LevelStatus/Strip/Label:Text",
         "healthBar": "HUD/LevelStatus/HealthBar/Fill:Image",
         "hitIndicator": "HUD/LevelStatus/HitIndicator:RectTransform"}],
        "children": [
            {"name": "Strip", "components": [
                rect([0.5, 1], [0, -40], [900, 52]),
                {"type": "Image", "color": [0, 0, 0, 0.45], "raycastTarget": False}],
             "children": [{"name": "Label", "components": [rect(None, None, None, True), text("", 24)]}]},
            # The player's health at a glance, under the strip's numbers.
            {"name": "HealthBar", "components": [
                rect([0.5, 1], [0, -80], [360, 14]),
                {"type": "Image", "color": [0, 0, 0, 0.55], "raycastTarget": False}],
             "children": [{"name": "Fill", "components": [
                 rect(None, None, None, True),
                 {"type": "Image", "color": [0.85, 0.2, 0.18, 0.95], "imageType": "Filled",
                  "fillMethod": "Horizontal", "fillAmount": 1, "raycastTarget": False}]}]},
            # Where the last shot came from, on a ring round the crosshair; the HUD moves it.
            {"name": "HitIndicator", "active": False, "components": [
                rect([0.5, 0.5], [0, 120], [34, 34]),
                {"type": "Image", "color": [0.95, 0.2, 0.15, 0.9], "raycastTarget": False}]},
            {"name": "Crosshair", "components": [rect([0.5, 0.5], [0, 0], [28, 28])],
             "children": [line("Across", [28, 3]), line("Down", [3, 28])]},
            # A finger has no mouse button: holding this pulls the trigger.
            {"name": "FireButton", "components": [
                rect([1, 0], [-150, 170], [180, 180]),
                {"type": "Image", "sprite": "sprites/button.png", "imageType": "Sliced",
                 "color": [0.7, 0.22, 0.2, 0.85]},
                {"type": "FireButton", "inventory": "Player:WeaponInventory"}],
             "children": [{"name": "Label", "components": [rect(None, None, None, True),
                                                           text("开火", 28)]}]}]}


def result_popup():
    stars = []
    for i, x in enumerate([-90, 0, 90]):
        stars.append({"name": "Star%d" % (i + 1), "components": [
            rect([0.5, 0.5], [x, 40], [80, 80]), text("☆", 64, [0.45, 0.45, 0.45, 1])],
            "children": [{"name": "Lit", "active": False,
                          "components": [rect(None, None, None, True), text("★", 64, GOLD)]}]})
    panel = {"name": "Panel", "components": [
        rect([0.5, 0.5], [0, 0], [780, 480]),
        {"type": "Image", "sprite": "sprites/panel.png", "imageType": "Sliced", "color": WHITE}],
        "children": [
            label("Title", [0, 180], [700, 64], "", 42),
            label("Reason", [0, 122], [700, 40], "", 24, [0.9, 0.9, 0.85, 1]),
            {"name": "Stars", "components": [rect([0.5, 0.5], [0, 0], [0, 0])], "children": stars},
            label("Time", [0, -30], [600, 40], "", 26),
            label("Reward", [0, -72], [600, 40], "", 26, GOLD),
            button("RetryButton", [-235, -170], "重试", "OnClickRetry", [0.45, 0.35, 0.2, 1]),
            button("NextButton", [0, -170], "下一关", "OnClickNext", [0.25, 0.45, 0.3, 1]),
            button("MenuButton", [235, -170], "菜单", "OnClickMenu", [0.25, 0.3, 0.45, 1]),
        ]}
    p = "HUD/LevelResult/Panel/"
    return {"name": "LevelResult", "active": False, "components": [
        rect(None, None, None, True),
        {"type": "Image", "color": [0, 0, 0, 0.6]},
        {"type": "LevelResult", "title": p + "Title:Text", "reason": p + "Reason:Text",
         "stars": [p + "Stars/Star%d/Lit" % i for i in (1, 2, 3)], "timeText": p + "Time:Text",
         "rewardText": p + "Reward:Text", "nextButton": p + "NextButton"}],
        "children": [panel]}


def controller(count):
    return {"name": "LevelsController", "components": [{
        "type": "LevelsController",
        "levels": ["Levels/Level%d" % (i + 1) for i in range(count)],
        "_UIController": "HUD:UIController",
        "player": "Player:WeaponInventory", "ourPlayer": "Player",
        "storyOnly": ["Neighbour", "Cat", "HUD/TasksButton"],
        "levelStatus": "HUD/LevelStatus", "resultPopup": "HUD/LevelResult:LevelResult",
        "startTitle": "HUD/PopupGameStart/Panel/Title:Text",
        "startMessage": "HUD/PopupGameStart/Panel/Message:Text"}]}


START_CALL = {"target": "LevelsController", "component": "LevelsController", "method": "OnClickStartLevel"}


def find_child(o, name):
    return next(c for c in o.get("children", []) if c.get("name") == name)


def apply(scene):
    objects = scene["objects"]
    starts = start_points(objects)
    levels = {"name": "Levels", "children": [level_object(i, s, starts) for i, s in enumerate(LEVELS)]}
    for name, new in (("Levels", levels), ("LevelsController", controller(len(LEVELS)))):
        index = next(i for i, o in enumerate(objects) if o.get("name") == name)
        objects[index] = new
    hud = next(o for o in objects if o.get("name") == "HUD")
    mine = {"LevelStatus": status_strip(), "LevelResult": result_popup()}
    kept = [c for c in hud["children"] if c.get("name") not in mine]
    # The strip goes under every popup, the result over all of them.
    at = next(i for i, c in enumerate(kept) if c.get("name") == "TaskNeedToComplete")
    hud["children"] = kept[:at] + [mine["LevelStatus"]] + kept[at:] + [mine["LevelResult"]]
    start_button = find_child(find_child(find_child(hud, "PopupGameStart"), "Panel"), "StartButton")
    clicks = next(c for c in start_button["components"] if c["type"] == "Button")["onClick"]
    clicks[:] = [c for c in clicks if c.get("component") != "LevelsController"] + [START_CALL]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="compare only; exit 1 when stale")
    args = parser.parse_args()
    current = SCENE.read_text(encoding="utf-8")
    scene = json.loads(current)
    apply(scene)
    wanted = format_scene(scene)
    if args.check:
        if wanted != current:
            print("%s is not what scripts/make_levels.py writes; run it and commit the scene"
                  % SCENE.relative_to(ROOT), file=sys.stderr)
            return 1
        return 0
    if wanted != current:
        SCENE.write_text(wanted, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
