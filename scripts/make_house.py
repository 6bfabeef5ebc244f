#!/usr/bin/env python3
"""Writes the play scene's level (the neighbour's house, garden, shed and fence, the tasks and
the routes) into assets/scenes/Gameplay.json from the compact description below.

It owns, and rewrites whole:
    Environment          every wall, floor, stair, door, window, piece of furniture, hiding
                         zone, task object and task item, with their looks
    StartPoints          Start0..2 (the levels refer to them by name)
    NeighbourRoute       the neighbour's round, W0..
    CatRoute             the cat's round, P0..
and, of objects others keep, only these values:
    Neighbour            its position and the Neighbour component's "waypoints"
    TaskManager          the TaskManager component's "taskInfo"
Every other byte of the scene stays as it is, so edits of the HUD, the levels, the player or
the neighbour by hand or by other tools merge with a plain re-run. Running it twice changes
nothing; `make_house.py --check` fails when the committed scene differs from what it writes.
Either way it refuses a scene whose game-over camera path (a GameoverCameraAnim's start or end
point, where it stands as the scene is written) lies inside a solid of the level, naming both.

For a player that plans from the world (a bot): nothing needs to be known beyond what the scene
holds. Tasks are the Task components (number, prerequisites, pick-up flags) under Environment;
a carried item's task is finished where a Task of the same number waits. Two such places are
hidden until the item is there: an EventTrig shows them when an object of the item's name enters
its trigger. Doors open with Q while the player stands on the look ray of the door's "Latch"
(its forward, RayDistance long), from either side. The floors are the navigation mesh.
"""
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCENE = ROOT / "assets" / "scenes" / "Gameplay.json"
sys.path.insert(0, str(ROOT / "scripts"))
from generated import parser  # noqa: E402
from scene_format import format_scene  # noqa: E402

OWNED_ROOTS = ["Environment", "StartPoints", "NeighbourRoute", "CatRoute"]

# ---- looks ------------------------------------------------------------------------------------
WALL = [0.86, 0.82, 0.74, 1]
WALL_UP = [0.8, 0.74, 0.66, 1]
CELLAR = [0.55, 0.53, 0.5, 1]
WOOD = [0.55, 0.38, 0.22, 1]
DARK_WOOD = [0.36, 0.24, 0.15, 1]
SHED = [0.52, 0.5, 0.45, 1]
GRASS = [0.36, 0.58, 0.3, 1]
GLASS = [0.7, 0.85, 1.0, 0.35]
TILE = [0.85, 0.85, 0.82, 1]
PLANKS = [0.62, 0.48, 0.34, 1]
STONE = [0.6, 0.58, 0.55, 1]
FABRIC = [0.55, 0.25, 0.55, 1]
ROOF = [0.55, 0.22, 0.18, 1]

# Heights: the ground floor stands on y 0, the upstairs on 3, the attic on 5.8, the basement on -3.
FLOOR = {"basement": -3.0, "ground": 0.0, "up": 3.0, "attic": 5.8}
SLAB = 0.2
# The house's outline: x -6..6, z 0..12; walls are 0.2 thick on these lines.
HOUSE_X = (-6.0, 6.0)
HOUSE_Z = (0.0, 12.0)
# Doorways leave the neighbour (0.4 m of clearance either side) a lane through them.
DOOR_W, DOOR_H = 1.3, 2.1



# Doors and windows sound from where they are: full within a couple of steps (the player's own
# hand on them), fading with distance past that, so a door the neighbour opens upstairs is far.
IN_THE_ROOM = {"spatialBlend": 1, "minDistance": 2, "maxDistance": 30}

def r(v):
    """Rounds away float noise so the file stays readable and stable."""
    if isinstance(v, list):
        return [r(x) for x in v]
    f = round(float(v), 4)
    return int(f) if f == int(f) else f


def look(color, static=True, **extra):
    out = {"type": "MeshRenderer", "primitive": extra.pop("primitive", "Box"), "color": color}
    if static:
        out["isStatic"] = True
    out.update(extra)
    return out


def obj(name, position=None, components=None, children=None, tag=None, layer=None, active=None,
        rotation=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = r(position)
    if rotation is not None:
        o["rotation"] = r(rotation)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def block(name, lo, hi, color, tag=None, layer=None, drawn=True, **look_extra):
    """A solid box from corner lo to corner hi (world), drawn at its collider's size."""
    centre = [(a + b) / 2 for a, b in zip(lo, hi)]
    size = r([abs(b - a) for a, b in zip(lo, hi)])
    comps = [{"type": "BoxCollider", "size": size}]
    if drawn:
        comps.append(look(color, center=[0, 0, 0], size=size, **look_extra))
    return obj(name, centre, comps, tag=tag, layer=layer)


def trigger_box(size, center=None):
    c = {"type": "BoxCollider", "size": r(size), "isTrigger": True}
    if center:
        c["center"] = r(center)
    return c


# ---- walls with openings ----------------------------------------------------------------------
def wall(name, axis, at, span, y0, y1, color, openings=()):
    """A wall on the line x = at (axis "x": it runs along z) or z = at (axis "z": along x), from
    span[0] to span[1], y0 to y1. Openings are (middle, width, bottom, top) along the wall, from
    y0: doors start at 0, windows higher. Returns the pieces that stand."""
    t = 0.1
    pieces = []
    cuts = sorted(openings)

    def piece(label, a0, a1, b0, b1):
        if a1 - a0 < 1e-3 or b1 - b0 < 1e-3:
            return
        if axis == "x":
            lo, hi = [at - t, b0, a0], [at + t, b1, a1]
        else:
            lo, hi = [a0, b0, at - t], [a1, b1, at + t]
        pieces.append(block(f"{name}{label}", lo, hi, color))

    start = span[0]
    for i, (mid, width, bottom, top) in enumerate(cuts):
        a0, a1 = mid - width / 2, mid + width / 2
        piece(f"_{i}a", start, a0, y0, y1)
        piece(f"_{i}Sill", a0, a1, y0, y0 + bottom)
        piece(f"_{i}Head", a0, a1, y0 + top, y1)
        start = a1
    piece("" if not cuts else f"_{len(cuts)}a", start, span[1], y0, y1)
    return pieces


def slab(name, y_top, rects, color, tag=None, thickness=SLAB, **look_extra):
    """A floor (or ceiling) of several rectangles (x0, x1, z0, z1), its top at y_top."""
    out = []
    for i, (x0, x1, z0, z1) in enumerate(rects):
        label = name if len(rects) == 1 else f"{name}{i}"
        out.append(block(label, [x0, y_top - thickness, z0], [x1, y_top, z1], color, tag=tag,
                         **look_extra))
    return out


def stairs(name, x0, x1, z0, base, rise, steps, tread, direction, tag="Tree"):
    """Solid steps along z (direction +1 or -1) from z0, each `rise` higher than the last,
    standing on `base` (steps going down are built from their own top, down to `base`)."""
    out = []
    for i in range(steps):
        za, zb = z0 + direction * tread * i, z0 + direction * tread * (i + 1)
        top = base + rise * (i + 1) if rise > 0 else base + rise * i
        bottom = min(base, base + rise * steps) if rise < 0 else base
        lo, hi = [x0, bottom, min(za, zb)], [x1, top, max(za, zb)]
        out.append(block(f"{name}{i:02d}", lo, hi, PLANKS, tag=tag))
    return out


# ---- doors and windows ------------------------------------------------------------------------
def door(name, centre, yaw, width=DOOR_W, mirror=False):
    """A hinged door in a doorway whose middle (on the floor) is `centre`; it swings open to
    the side its back faces (yaw 0: towards -z), hinged on its left seen from there (on its
    right when mirrored), so it opens flat beside the way the player goes on. Q opens and closes it from either side: the latch's look ray runs
    through the doorway from 1.6 m in front to 1.6 m behind, and the leaf is on the layer rays
    pass (2), so standing on either side in the ray is enough. The neighbour opens it by walking
    into its doorway (NeighbourDoor)."""
    base = f"Environment/House/Doors/{name}"
    side = 1 if mirror else -1
    clips = "house_door_mirror" if mirror else "shed_door"
    leaf = obj("Leaf", [-side * width / 2, DOOR_H / 2, 0], [
        {"type": "BoxCollider", "size": r([width - 0.04, DOOR_H - 0.02, 0.06])},
        look(DARK_WOOD, static=False, center=[0, 0, 0], size=r([width - 0.04, DOOR_H - 0.02, 0.06])),
    ], layer=2)
    hinge = obj("Hinge", [side * width / 2, 0, 0], [{"type": "Animation"}], [leaf])
    latch = obj("Latch", [0, 1.0, -1.6], [
        {"type": "Door", "_AudioSource": f"{base}:AudioSource", "audioClipLock": "sounds/door_open.wav",
         "_Animation": f"{base}/Hinge:Animation", "animationOpenClip": f"anims/{clips}_open.anim.json",
         "animationCloseClip": f"anims/{clips}_close.anim.json", "RayDistance": 3.2,
         "NameTagLock": "Player"},
    ])
    return obj(name, centre, [
        dict({"type": "AudioSource", "volume": 0.8}, **IN_THE_ROOM),
        trigger_box([width + 0.4, 2.0, 3.0], [0, 1.0, 0]),
        {"type": "NeighbourDoor", "door": f"{base}/Latch:Door"},
    ], [hinge, latch], rotation=[0, yaw, 0])


def window(path, centre, yaw, width, height, task=None, sill_trigger=None):
    """Glass that breaks (tag "Glass") into a broken form that sounds the glass clip; with a
    task, stepping up to the broken window completes it."""
    name = path.rsplit("/", 1)[1]
    broken_comps = [dict({"type": "AudioSource", "clip": "sounds/glass_break.wav",
                          "playOnAwake": True, "volume": 1}, **IN_THE_ROOM)]
    if task is not None:
        broken_comps.insert(0, trigger_box(sill_trigger or [width, 2.0, 2.4], [0, -0.5, -1.0]))
        broken_comps.insert(1, dict({"type": "Task"}, **task))
    glass = obj("Glass", None, [
        {"type": "BoxCollider", "size": r([width, height, 0.04])},
        {"type": "Breakable", "hitPoints": 10, "brokenForm": f"{path}/BrokenGlass"},
        look(GLASS, static=False, castShadows=False, center=[0, 0, 0], size=r([width, height, 0.04])),
    ], tag="Glass", layer=2)
    frame = obj("VisualFrame", None, [look([0.95, 0.95, 0.95, 1], center=[0, -height / 2 - 0.03, 0],
                                           size=r([width + 0.1, 0.06, 0.26]))])
    broken = obj("BrokenGlass", None, broken_comps, active=False)
    return obj(name, centre, None, [glass, broken, frame], rotation=[0, yaw, 0])


def hiding(name, centre, size, color, drawn_size=None, drawn_center=None):
    comps = [trigger_box(size), {"type": "InvisiblePlayer"}]
    if color:
        comps.append(look(color, center=drawn_center or [0, 0, 0], size=r(drawn_size or size)))
    return obj(name, centre, comps)


def task(number, depends=(), **fields):
    t = {"type": "Task", "taskNumber": number}
    t.update(fields)
    if depends:
        t["dependsOnTask"] = list(depends)
    return t


def item(name, centre, number, depends=(), primitive="Box", size=(0.3, 0.3, 0.3), color=None,
         mass=1.0, carried=False, take=False, reach=1.4, disable=(), sphere=False):
    """A task item: a small solid body with a larger trigger to be touched or offered."""
    if sphere:
        solid = {"type": "SphereCollider", "radius": size[0] / 2, "bounciness": 0.6}
        near = {"type": "SphereCollider", "radius": reach / 2, "isTrigger": True}
    else:
        solid = {"type": "BoxCollider", "size": r(list(size))}
        near = trigger_box([reach, reach, reach])
    fields = {}
    if disable:
        fields["disableObjectsOnCompletion"] = list(disable)
    if carried or take:
        fields["picupItem"] = True
        fields["showItemOnPlayerHand"] = carried
    # Things taken off a shelf or a wall stay put until taken; what is carried or knocked flies.
    body = {"type": "Rigidbody", "mass": mass}
    if take:
        body["isKinematic"] = True
    comps = [solid, near, body, task(number, depends, **fields),
             look(color or [0.8, 0.8, 0.8, 1], static=False, primitive=primitive,
                  center=[0, 0, 0], size=r(list(size)))]
    return obj(name, centre, comps)


# ---- the tasks --------------------------------------------------------------------------------
# (definition, hint); the list's index is the task number. The texts are the game's source
# language; their English is in assets/locale/en.po.
TASKS = [
    ("潜入邻居的花园",
     "花园的门就在正前方，走进去。"),
    ("从花园小屋偷走钥匙",
     "小屋在花园左边，按 Q 开门，拿走里面的钥匙。"),
    ("从前门进屋",
     "前门被木板封住了，带上小屋的钥匙。"),
    ("从厨房偷饼干",
     "厨房在门厅右边，饼干在台面上。"),
    ("把花园小矮人搬到地下室",
     "小矮人在客厅里，拿起来，从门厅左边的地窖门走下楼梯。"),
    ("从地下室拿走保险丝",
     "保险丝盒挂在地下室东墙上。"),
    ("把球扔出浴室的窗户",
     "球在客厅里，拿到门厅后面的浴室，对着窗户按住投掷键再松开，然后走到窗前。"),
    ("在邻居的床上蹦一蹦",
     "上楼，卧室在左边，跳到床上。"),
    ("把书房桌上的奖杯碰倒",
     "上楼，书房在右边，奖杯在书桌上。"),
    ("偷走邻居的日记",
     "日记在书房窗边的架子上。"),
    ("爬上阁楼的天窗",
     "楼上走廊后面的窄楼梯通往阁楼天窗。"),
    ("用闹钟砸碎阁楼的窗户",
     "闹钟在卧室的床头柜上，拿到阁楼，朝后墙的窗户扔过去，然后走到窗前。"),
    ("逃回街上",
     "原路返回：穿过花园的门，走出篱笆。"),
]

H = "Environment/House"
G = "Environment/Garden"


def ground_and_floors():
    x0, x1 = HOUSE_X
    z0, z1 = HOUSE_Z
    # The ground leaves the house's outline open for the basement beneath.
    ground = [
        ("Ground", [-30, -1, -30], [30, 0, z0]),
        ("GroundNorth", [-30, -1, z1], [30, 0, 30]),
        ("GroundWest", [-30, -1, z0], [x0, 0, z1]),
        ("GroundEast", [x1, -1, z0], [30, 0, z1]),
    ]
    out = [block(n, lo, hi, GRASS, tag="Grass", texture="textures/grass.png",
                 tiling=r([(hi[0] - lo[0]) / 2, (hi[2] - lo[2]) / 2])) for n, lo, hi in ground]
    floors = [
        block("GardenPath", [-0.8, 0, -14], [0.8, 0.02, 0], [0.72, 0.66, 0.55, 1], tag="Dirt",
              texture="textures/grass.png", tiling=[1, 8]),
        block("Puddle", [3.75, 0, -13], [6.25, 0.02, -11], [0.3, 0.42, 0.55, 1], tag="Water"),
        block("ShedFloor", [-10, 0, -7], [-6, 0.02, -3], [0.5, 0.5, 0.5, 1]),
        block("BackPath", [-1.6, 0, 12], [-0.4, 0.02, 20], [0.72, 0.66, 0.55, 1], tag="Dirt"),
        block("Pond", [5, 0, 15], [9, 0.02, 18], [0.25, 0.4, 0.6, 1], tag="Water"),
    ]
    return out + [obj("Floors", None, None, floors)]


def house():
    g, up, att, bas = FLOOR["ground"], FLOOR["up"], FLOOR["attic"], FLOOR["basement"]
    x0, x1 = HOUSE_X
    z0, z1 = HOUSE_Z
    parts = []
    # Floors, each with the holes its stairs come through.
    parts += slab("HallFloor", g, [(-2.5, 2.5, z0, z1)], PLANKS, tag="Tree",
                  texture="textures/planks.png", tiling=[2, 6])
    parts += slab("LivingFloor", g, [(x0, -2.5, z0, 7)], PLANKS, tag="Tree",
                  texture="textures/planks.png", tiling=[2, 4])
    # The cellar room: the basement steps go down its west side.
    parts += slab("CellarFloor", g, [(-4.4, -2.5, 7, z1), (x0, -4.4, 11.6, z1)],
                  PLANKS, tag="Tree")
    parts += slab("KitchenFloor", g, [(2.5, x1, z0, 6)], TILE, tag="Metal")
    parts += slab("BathroomFloor", g, [(2.5, x1, 6, z1)], TILE, tag="Metal")
    parts += slab("UpstairsFloor", up, [(x0, 1.0, z0, z1), (1.0, x1, z0, 6), (1.0, x1, 10.62, z1),
                                        (2.5, x1, 6, 10.62)], PLANKS, tag="Tree",
                  texture="textures/planks.png", tiling=[6, 6])
    parts += slab("AtticFloor", att, [(x0, x1, z0, 6.8), (-1.0, x1, 6.8, 11.2), (x0, x1, 11.2, z1),
                                      (x0, -2.5, 6.8, 11.2)], PLANKS, tag="Tree")
    parts += slab("BasementFloor", bas, [(x0, 2.5, 4, z1)], STONE, tag="Dirt")
    parts += slab("Roof", 8.0, [(x0 - 0.3, x1 + 0.3, 6 - 0.3, z1 + 0.3)], ROOF)

    # Stairs: up from the hall's east side, down from the cellar room, up to the attic. A tread
    # is deeper than the player's radius, or the next riser stops the body before its middle is
    # over the step it climbs; a riser stays under 0.3 m, which any walker climbs.
    parts += stairs("StairUp", 1.0, 2.4, 6.0, g, 3.0 / 11, 11, 0.42, +1)
    parts += stairs("StairDown", -5.9, -4.4, 11.6, g, -3.0 / 11, 11, 0.42, -1)
    parts += stairs("StairAttic", -2.4, -1.0, 7.0, up, 0.28, 10, 0.42, +1)

    # Outer walls: the ground floor (front door, back door, windows), upstairs, attic, basement.
    front = [(0, 1.6, 0, 2.2)]
    parts += wall("WallSouth", "z", z0, (x0 - 0.1, x1 + 0.1), g, up - SLAB, WALL,
                  front + [(-4.2, 1.4, 0.9, 2.0)])
    parts += wall("WallNorth", "z", z1, (x0 - 0.1, x1 + 0.1), g, up - SLAB, WALL,
                  [(-1.0, DOOR_W, 0, DOOR_H)])
    parts += wall("WallWest", "x", x0, (z0, z1), g, up - SLAB, WALL, [(3.5, 1.4, 0.9, 2.0)])
    parts += wall("WallEast", "x", x1, (z0, z1), g, up - SLAB, WALL,
                  [(3.0, 1.4, 0.9, 2.0), (9.0, 1.2, 1.0, 2.0)])
    parts += wall("UpWallSouth", "z", z0, (x0 - 0.1, x1 + 0.1), up, att - SLAB, WALL_UP)
    parts += wall("UpWallNorth", "z", z1, (x0 - 0.1, x1 + 0.1), up, att - SLAB, WALL_UP)
    parts += wall("UpWallWest", "x", x0, (z0, z1), up, att - SLAB, WALL_UP, [(6.0, 1.4, 0.9, 2.0)])
    parts += wall("UpWallEast", "x", x1, (z0, z1), up, att - SLAB, WALL_UP, [(6.0, 1.4, 0.9, 2.0)])
    parts += wall("AtticWallNorth", "z", z1, (x0 - 0.1, x1 + 0.1), att, 7.8, WALL_UP,
                  [(3.0, 1.2, 0.8, 1.8)])
    parts += wall("AtticWallSouth", "z", 6, (x0 - 0.1, x1 + 0.1), att, 7.8, WALL_UP)
    parts += wall("AtticWallWest", "x", x0, (6, z1), att, 7.8, WALL_UP)
    parts += wall("AtticWallEast", "x", x1, (6, z1), att, 7.8, WALL_UP)
    parts += wall("CellarWallSouth", "z", 4, (x0 - 0.1, 2.6), bas, g - SLAB, CELLAR)
    parts += wall("CellarWallNorth", "z", z1, (x0 - 0.1, 2.6), bas, g - SLAB, CELLAR)
    parts += wall("CellarWallWest", "x", x0, (4, z1), bas, g - SLAB, CELLAR)
    parts += wall("CellarWallEast", "x", 2.5, (4, z1), bas, g - SLAB, CELLAR)

    # Inner walls with their doorways.
    parts += wall("HallWallWest", "x", -2.5, (z0, z1), g, up - SLAB, WALL,
                  [(3.5, DOOR_W, 0, DOOR_H), (9.5, DOOR_W, 0, DOOR_H)])
    parts += wall("HallWallEast", "x", 2.5, (z0, z1), g, up - SLAB, WALL,
                  [(3.0, DOOR_W, 0, DOOR_H), (11.2, DOOR_W, 0, DOOR_H)])
    parts += wall("LivingWallNorth", "z", 7, (x0, -2.5), g, up - SLAB, WALL)
    parts += wall("KitchenWallNorth", "z", 6, (2.5, x1), g, up - SLAB, WALL)
    parts += wall("BedroomWall", "x", -2.5, (z0, z1), up, att - SLAB, WALL_UP,
                  [(3.0, DOOR_W, 0, DOOR_H)])
    parts += wall("StudyWall", "x", 2.5, (z0, z1), up, att - SLAB, WALL_UP,
                  [(3.0, DOOR_W, 0, DOOR_H)])
    # A rail keeps the landing's edge from dropping straight into the stairwell.
    parts.append(block("StairRail", [0.95, up, 6.0], [1.0, up + 1.0, 10.2], WOOD))
    parts.append(block("CellarRail", [-4.4, g, 7.0], [-4.35, g + 1.0, 10.6], WOOD))
    parts.append(block("StairRailSouth", [1.0, up, 5.95], [2.5, up + 1.0, 6.0], WOOD))

    # The front door is boarded up until the shed key opens it.
    parts.append(block("DoorPlanks", [-0.8, g, -0.05], [0.8, g + 2.2, 0.05], DARK_WOOD))
    parts.append(obj("FrontDoor", [0, 1, -0.8], [
        trigger_box([2, 2, 1]), task(2, [1], disableObjectsOnCompletion=[f"{H}/DoorPlanks"]),
        look([0.6, 0.2, 0.2, 1], primitive="Plane", center=[0, -0.97, 0.3], size=[1.4, 1, 0.7])]))

    doors = [
        door("LivingRoomDoor", [-2.5, g, 3.5], 90, mirror=True),
        door("CellarDoor", [-2.5, g, 9.5], 90, mirror=True),
        door("KitchenDoor", [2.5, g, 3.0], -90, mirror=True),
        door("BathroomDoor", [2.5, g, 11.2], -90, mirror=True),
        door("BackDoor", [-1.0, g, z1], 180),
        door("BedroomDoor", [-2.5, up, 3.0], 90),
        door("StudyDoor", [2.5, up, 3.0], -90),
    ]
    parts.append(obj("Doors", None, None, doors))

    windows = [
        window(f"{H}/Windows/KitchenWindow", [x1, g + 1.45, 3.0], 90, 1.4, 1.1),
        window(f"{H}/Windows/BathroomWindow", [x1, g + 1.5, 9.0], 90, 1.2, 1.0,
               task={"taskNumber": 6, "dependsOnTask": [5]}),
        window(f"{H}/Windows/LivingRoomWindow", [x0, g + 1.45, 3.5], -90, 1.4, 1.1),
        window(f"{H}/Windows/FrontWindow", [-4.2, g + 1.45, z0], 180, 1.4, 1.1),
        window(f"{H}/Windows/BedroomWindow", [x0, up + 1.45, 6.0], -90, 1.4, 1.1),
        window(f"{H}/Windows/StudyWindow", [x1, up + 1.45, 6.0], 90, 1.4, 1.1),
        window(f"{H}/Windows/AtticWindow", [3.0, att + 1.3, z1], 0, 1.2, 1.0,
               task={"taskNumber": 11, "dependsOnTask": [10]}),
    ]
    parts.append(obj("Windows", None, None, windows))

    # Furniture that blocks (and the odd piece that hides).
    furniture = [
        block("Sofa", [-5.8, g, 4.8], [-4.8, g + 0.8, 6.8], [0.3, 0.35, 0.55, 1]),
        block("CoffeeTable", [-4.2, g, 5.0], [-3.4, g + 0.45, 6.2], WOOD),
        block("Shelf", [-5.9, g, 0.2], [-5.0, g + 1.0, 1.2], WOOD),
        block("KitchenCounter", [5.0, g, 0.2], [5.7, g + 0.9, 2.2], [0.9, 0.9, 0.9, 1]),
        block("KitchenTable", [3.6, g, 3.8], [4.8, g + 0.75, 5.0], WOOD),
        block("Bathtub", [4.6, g, 10.4], [5.9, g + 0.6, 11.9], [0.95, 0.95, 0.97, 1]),
        block("HallCabinet", [-2.4, g, 0.2], [-1.6, g + 0.9, 1.4], DARK_WOOD),
        block("Bed", [-5.8, up, 8.8], [-3.6, up + 0.5, 11.8], [0.85, 0.8, 0.7, 1]),
        block("NightTable", [-5.9, up, 1.0], [-5.2, up + 0.6, 1.9], WOOD),
        block("Desk", [3.8, up, 9.4], [5.8, up + 0.8, 10.6], DARK_WOOD),
        block("StudyShelf", [5.3, up, 1.4], [5.9, up + 0.9, 2.6], WOOD),
        block("Crates", [-5.8, bas, 4.2], [-4.4, bas + 1.0, 5.6], [0.6, 0.45, 0.3, 1]),
        block("Boiler", [1.4, bas, 11.0], [2.4, bas + 1.8, 11.9], [0.5, 0.5, 0.55, 1]),
        block("FuseBox", [2.3, bas + 1.2, 7.6], [2.4, bas + 1.8, 8.4], [0.3, 0.3, 0.3, 1]),
        block("AtticChest", [4.0, att, 6.3], [5.6, att + 0.7, 7.3], DARK_WOOD),
    ]
    parts.append(obj("Furniture", None, None, furniture))

    hides = [
        hiding("Wardrobe", [-5.4, up + 1, 4.5], [1.4, 2, 1.8], DARK_WOOD,
               drawn_size=[0.9, 2, 1.8], drawn_center=[-0.25, 0, 0]),
        hiding("Curtain", [-5.5, g + 1, 2.2], [1.0, 2, 1.2], FABRIC,
               drawn_size=[0.06, 2, 1.2], drawn_center=[0.45, 0, 0]),
        hiding("Pantry", [3.2, g + 1, 0.8], [1.2, 2, 1.2], [0.8, 0.75, 0.6, 1],
               drawn_size=[1.2, 2, 0.06], drawn_center=[0, 0, 0.6]),
        hiding("ShowerCurtain", [3.3, g + 1, 7.0], [1.4, 2, 1.6], [0.7, 0.85, 0.9, 1],
               drawn_size=[1.4, 2, 0.05], drawn_center=[0, 0, 0.8]),
        # Off the neighbour's lane up the west of the hall: he would walk into a player hidden
        # there and shove them out in front of his eyes.
        hiding("CoatRack", [1.9, g + 1, 0.9], [0.9, 2, 1.2], [0.3, 0.3, 0.35, 1],
               drawn_size=[0.3, 2, 1.2], drawn_center=[0.25, 0, 0]),
        hiding("BasementNook", [-5.0, bas + 1, 6.6], [1.6, 2, 1.6], None),
        hiding("StudyCurtain", [5.4, up + 1, 8.0], [1.0, 2, 1.2], FABRIC,
               drawn_size=[0.06, 2, 1.2], drawn_center=[-0.45, 0, 0]),
    ]
    parts.append(obj("HidingZones", None, None, hides))

    gnome_zone = f"{H}/Tasks/GnomeZone"
    tasks = [
        item("Biscuits", [5.35, g + 1.0, 1.2], 3, [2], size=(0.3, 0.18, 0.3),
             color=[0.85, 0.6, 0.3, 1], take=True, reach=1.4),
        # In the open, its reach well clear of the hall wall: it is taken in the living room,
        # not through the wall.
        item("Gnome", [-3.6, g + 0.25, 4.3], 4, size=(0.3, 0.5, 0.3), color=[0.2, 0.5, 0.9, 1],
             primitive="Cylinder", carried=True, mass=2, reach=1.2),
        # The gnome's place in the basement shows when the gnome itself is carried in.
        obj("GnomeZone", [0, bas + 1, 8], [
            trigger_box([3, 2, 3]),
            {"type": "EventTrig", "NachObject": f"{H}/Tasks/GnomeSpot",
             "Trigger": f"{gnome_zone}/Gnome", "DestroyYesNo": False, "TimeDestroy": 100000},
        ], [obj("Gnome", active=False)]),
        obj("GnomeSpot", [0, bas + 1, 8], [
            trigger_box([5, 2, 5]), task(4, [3]),
            look([0.9, 0.85, 0.3, 1], primitive="Plane", center=[0, -0.97, 0], size=[0.6, 1, 0.6])],
            active=False),
        item("Fuse", [2.1, bas + 1.5, 8.0], 5, [4], size=(0.12, 0.2, 0.12),
             color=[0.9, 0.8, 0.2, 1], take=True, reach=1.8),
        item("Ball", [-4.5, g + 0.3, 3.6], 6, size=(0.3, 0.3, 0.3), color=[0.9, 0.2, 0.15, 1],
             primitive="Sphere", carried=True, mass=0.5, sphere=True, reach=1.2),
        obj("BedBounce", [-4.7, up + 1.2, 10.3], [trigger_box([2.6, 1.4, 3.4]), task(7, [6])]),
        item("Trophy", [4.8, up + 1.0, 10.0], 8, [7], size=(0.25, 0.4, 0.25),
             color=[1, 0.8, 0.2, 1], primitive="Cylinder", reach=2.4),
        item("Diary", [5.6, up + 1.0, 2.0], 9, [8], size=(0.25, 0.06, 0.35),
             color=[0.5, 0.1, 0.1, 1], take=True, reach=2.0),
        obj("AtticHatch", [-1.7, att + 1, 11.0], [trigger_box([1.6, 2, 1.6]), task(10, [9]),
                                                 look(DARK_WOOD, primitive="Plane",
                                                      center=[0, -0.99, 0.8], size=[1.4, 1, 0.3])]),
        item("AlarmClock", [-5.55, up + 0.75, 1.45], 11, size=(0.2, 0.2, 0.12),
             color=[0.9, 0.1, 0.2, 1], carried=True, mass=0.6, reach=1.8),
        obj("Street", [0, 1, -13], [trigger_box([8, 2, 1]),
                                    task(12, [11], showMessageOnTrigger=False)]),
    ]
    parts.append(obj("Tasks", None, None, tasks))

    lamps = [
        obj("VisualLamp", [0, 2.6, 5], [{"type": "Light", "lightType": "Point", "color": [1, 0.85, 0.6, 1],
                                         "intensity": 1.2, "range": 9}]),
        obj("VisualLampUp", [0, 5.4, 4], [{"type": "Light", "lightType": "Point",
                                           "color": [1, 0.85, 0.6, 1], "intensity": 1.0, "range": 9}]),
        obj("VisualLampCellar", [-2, -0.6, 8], [{"type": "Light", "lightType": "Point",
                                                 "color": [0.9, 0.9, 1, 1], "intensity": 0.9, "range": 8}]),
    ]
    return obj("House", None, None, parts + lamps)


def garden():
    parts = []
    parts.append(block("ShedWallWest", [-10.1, 0, -7], [-9.9, 2.4, -3], SHED))
    parts.append(block("ShedWallNorth", [-10, 0, -3.1], [-6, 2.4, -2.9], SHED))
    parts.append(block("ShedWallSouth", [-10, 0, -7.1], [-6, 2.4, -6.9], SHED))
    parts.append(block("ShedRoof", [-10.1, 2.4, -7.1], [-5.9, 2.6, -2.9], [0.35, 0.3, 0.28, 1]))
    leaf = obj("Leaf", [0, 1.1, 2], [{"type": "BoxCollider", "size": [0.1, 2.2, 4]},
                                     look(DARK_WOOD, static=False, center=[0, 0, 0], size=[0.1, 2.2, 4])],
               tag="ShedDoor")
    parts.append(obj("ShedDoor", [-6, 0, -7], [{"type": "Animation"},
                                                     dict({"type": "AudioSource", "volume": 0.8}, **IN_THE_ROOM)],
                     [leaf]))
    parts.append(obj("ShedLightZone", [-7.5, 1, -5], [
        trigger_box([3, 2, 3.6]),
        {"type": "EventTrig", "NachObject": f"{G}/ShedLamp", "Trigger": f"{G}/ShedLightZone/Player",
         "DestroyYesNo": False, "TimeDestroy": 3}], [obj("Player", active=False)]))
    parts.append(obj("ShedLamp", [-8, 2.2, -5], [
        {"type": "Light", "lightType": "Point", "color": [1, 0.9, 0.65, 1], "intensity": 1.4, "range": 5}],
        [obj("VisualBulb", [0, 0, 0], [look([1, 0.95, 0.7, 1], static=False, primitive="Sphere",
                                             emissive=True, castShadows=False, center=[0, 0, 0],
                                             size=[0.15, 0.15, 0.15])])], active=False))
    parts.append(obj("ShedRoofReach", [-5.5, 1, -3], [
        trigger_box([1, 2, 1]),
        {"type": "EdgeClimbTriggerActivate", "triggerToActivate": f"{G}/ShedRoofLedge:BoxCollider"}]))
    parts.append(obj("ShedRoofLedge", [-6.2, 2.5, -3], [
        {"type": "BoxCollider", "size": [0.4, 0.2, 0.6], "enabled": False},
        look([0.35, 0.3, 0.28, 1], center=[0, 0, 0], size=[0.4, 0.2, 0.6])]))
    # The fence round the plot: the front with its gate, the sides and the back.
    parts.append(block("FenceWest", [-15, 0, -9.05], [-1, 1.2, -8.95], WOOD))
    parts.append(block("FenceEast", [1, 0, -9.05], [15, 1.2, -8.95], WOOD))
    parts.append(block("FenceSideWest", [-15.05, 0, -9], [-14.95, 1.2, 24], WOOD))
    parts.append(block("FenceSideEast", [14.95, 0, -9], [15.05, 1.2, 24], WOOD))
    parts.append(block("FenceBack", [-15, 0, 23.95], [15, 1.2, 24.05], WOOD))
    parts.append(obj("GardenGate", [0, 1, -9], [
        trigger_box([2, 2, 0.6]), task(0),
        look(WOOD, center=[0, -0.4, 0], size=[1.9, 1.1, 0.08])], [
        obj("VisualPostLeft", [-1.05, -0.35, 0], [look(DARK_WOOD, primitive="Cylinder", center=[0, 0, 0],
                                                        size=[0.14, 1.3, 0.14])]),
        obj("VisualPostRight", [1.05, -0.35, 0], [look(DARK_WOOD, primitive="Cylinder", center=[0, 0, 0],
                                                        size=[0.14, 1.3, 0.14])])]))
    parts.append(obj("ShedKey", [-8, 0.5, -5], [
        trigger_box([1.2, 1, 1.2]), task(1, [0], picupItem=True, showItemOnPlayerHand=False),
        look([1, 0.85, 0.1, 1], emissive=True, center=[0, -0.4, 0], size=[0.3, 0.06, 0.12])]))
    parts.append(obj("HintArea", [0, 1, -11.5], [
        trigger_box([4, 2, 1.5]), {"type": "ShowHint", "HintTextForEachTask": [h for _, h in TASKS]}]))
    parts.append(hiding("Hedge", [7, 1, -5], [2, 2, 2], [0.16, 0.4, 0.16, 1]))
    parts.append(hiding("BackHedge", [-8, 1, 16], [3, 2, 1.6], [0.16, 0.4, 0.16, 1]))
    parts.append(block("GardenBench", [2.5, 0, 15], [4.5, 0.5, 15.6], WOOD))
    return obj("Garden", None, None, parts)


# The neighbour's round: study, landing, bedroom, down to the hall, kitchen, living room, the
# basement, out of the back door round the back garden, and up again.
NEIGHBOUR_ROUTE = [
    [4.3, 3, 7.5], [0, 3, 2.0], [-4.3, 3, 6.0], [0, 3, 4.5], [0, 0, 2.0], [4.2, 0, 2.8],
    [0, 0, 5.0], [-4.0, 0, 2.5], [-3.5, 0, 9.5], [-2.0, -3, 8.0], [-3.5, 0, 9.0],
    [-1.0, 0, 15.0], [6.0, 0, 19.0], [-1.0, 0, 14.0], [0, 0, 8.0],
]
CAT_ROUTE = [[6, 0, -13], [6, 0, -4], [10, 0.4, -4], [10, 0, -13]]
START_POINTS = [([0, 0, -14], [0, 0, 0]), ([-4, 0, -15], [0, 5, 0]), ([4, 0, -15], [0, -5, 0])]


def build():
    env = obj("Environment", None, None, ground_and_floors() + [house(), garden()], active=False)
    starts = obj("StartPoints", None, None,
                 [obj(f"Start{i}", p, rotation=rot) for i, (p, rot) in enumerate(START_POINTS)])
    route = obj("NeighbourRoute", None, None,
                [obj(f"W{i}", p) for i, p in enumerate(NEIGHBOUR_ROUTE)])
    cat = obj("CatRoute", None, None, [obj(f"P{i}", p) for i, p in enumerate(CAT_ROUTE)])
    return {"Environment": env, "StartPoints": starts, "NeighbourRoute": route, "CatRoute": cat}


def component(o, type_name):
    for c in o.get("components", []):
        if c["type"] == type_name:
            return c
    raise SystemExit(f"make_house: object '{o['name']}' has no {type_name} in {SCENE.name}")


def apply(scene):
    objects = scene["objects"]
    owned = build()
    names = [o.get("name") for o in objects]
    for name, new in owned.items():
        if name in names:
            objects[names.index(name)] = new
        else:
            raise SystemExit(f"make_house: {SCENE.name} has no root object '{name}' to replace")
    by_name = {o.get("name"): o for o in objects}
    neighbour = by_name.get("Neighbour")
    if neighbour is None:
        raise SystemExit(f"make_house: {SCENE.name} has no Neighbour")
    neighbour["position"] = r(NEIGHBOUR_ROUTE[0])
    component(neighbour, "Neighbour")["waypoints"] = [
        f"NeighbourRoute/W{i}" for i in range(len(NEIGHBOUR_ROUTE))]
    manager = by_name.get("TaskManager")
    if manager is None:
        raise SystemExit(f"make_house: {SCENE.name} has no TaskManager")
    component(manager, "TaskManager")["taskInfo"] = [
        {"taskDefination": d, "taskHint": h} for d, h in TASKS]


# ---- the game-over camera ---------------------------------------------------------------------
def world_objects(objects, parent=((0.0, 0.0, 0.0), 0.0), prefix=""):
    """Every object of the scene with its path, world position and world yaw. The scene turns
    objects about the vertical only (and scales none), so a yaw is the whole of a turn."""
    (px, py, pz), pyaw = parent
    for o in objects:
        x, y, z = o.get("position", [0, 0, 0])
        a = math.radians(pyaw)
        at = (px + x * math.cos(a) + z * math.sin(a), py + y, pz - x * math.sin(a) + z * math.cos(a))
        rot = o.get("rotation", [0, 0, 0])
        path = prefix + o["name"]
        yield path, o, at, pyaw + rot[1], rot
        yield from world_objects(o.get("children", []), (at, pyaw + rot[1]), path + "/")


def solid_around(scene, point):
    """The path of a solid box or sphere of the level that holds the point, or None."""
    for path, o, at, yaw, rot in world_objects(scene["objects"]):
        if not path.startswith("Environment/"):
            continue
        for c in o.get("components", []):
            if c.get("isTrigger") or c["type"] not in ("BoxCollider", "SphereCollider"):
                continue
            if rot[0] or rot[2]:
                raise SystemExit(f"make_house: {path} is turned about more than the vertical; "
                                 "the camera path check cannot place its collider")
            a = math.radians(yaw)
            dx, dy, dz = (point[i] - at[i] for i in range(3))
            local = (dx * math.cos(a) - dz * math.sin(a), dy, dx * math.sin(a) + dz * math.cos(a))
            centre = c.get("center", [0, 0, 0])
            d = [local[i] - centre[i] for i in range(3)]
            if c["type"] == "BoxCollider":
                size = c.get("size", [1, 1, 1])
                if all(abs(d[i]) < size[i] / 2 for i in range(3)):
                    return path
            elif math.sqrt(sum(v * v for v in d)) < c.get("radius", 0.5):
                return path
    return None


def refuse_camera_path_in_walls(scene):
    """The game-over camera sweeps between two points and is shown where the player was caught;
    a point inside a wall or a piece of furniture shows the inside of it: flat grey."""
    where = {path: at for path, _, at, _, _ in world_objects(scene["objects"])}
    problems = []
    for path, o, _, _, _ in world_objects(scene["objects"]):
        for c in o.get("components", []):
            if c["type"] != "GameoverCameraAnim":
                continue
            for field in ("startPoint", "endPoint"):
                point = c.get(field)
                if point not in where:
                    problems.append(f"{path}: GameoverCameraAnim.{field} '{point}' is no object")
                    continue
                solid = solid_around(scene, where[point])
                if solid:
                    at = ", ".join(f"{v:g}" for v in r(list(where[point])))
                    problems.append(f"{path}: GameoverCameraAnim.{field} '{point}' at ({at}) lies "
                                    f"inside {solid}")
    return problems


def main():
    check = parser(__doc__).parse_args().check
    before = SCENE.read_text(encoding="utf-8")
    scene = json.loads(before)
    apply(scene)
    problems = refuse_camera_path_in_walls(scene)
    for p in problems:
        print(f"make_house: {p}", file=sys.stderr)
    if problems:
        return 1
    text = format_scene(scene)
    if check:
        if text != before:
            print(f"make_house: {SCENE.relative_to(ROOT)} is not what scripts/make_house.py writes; "
                  "run it and commit the result", file=sys.stderr)
            return 1
        print(f"make_house: {SCENE.relative_to(ROOT)} is up to date")
        return 0
    if text != before:
        SCENE.write_text(text, encoding="utf-8")
        print(f"make_house: wrote {SCENE.relative_to(ROOT)}")
    else:
        print(f"make_house: {SCENE.relative_to(ROOT)} already up to date")
    return 0


if __name__ == "__main__":
    sys.exit(main())
