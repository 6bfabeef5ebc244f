/*
 * Bakes a triangle soup into a walkable polygon mesh with Recast and answers path, snapping and
 * straight-walk queries on it with Detour. Build checks the input, voxelises it, filters and
 * shrinks the walkable cells, traces them into polygons and packs those for Detour. The result is
 * stored in impl_ only when every stage has succeeded, so a NavMesh is either complete or empty.
 * Queries first snap their points to a polygon through Impl::Nearest, and FindPath writes into
 * scratch buffers shared by all calls on the same mesh.
 */
#include "platform/kit/NavMesh.h"

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Numbers.h"

#include <glm/gtc/type_ptr.hpp>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace sh {

namespace {

// A house is a few hundred polygons; a corridor this long means the level is not a house.
constexpr int kMaxPathPolys = 1024;
// Size of the node pool for one path search. A search that runs out of nodes yields a partial
// result, which FindPath treats as unreachable.
constexpr int kMaxSearchNodes = 4096;
// Past this the voxel grid alone would take hundreds of megabytes.
constexpr long long kMaxGridCells = 4096LL * 4096LL;
constexpr unsigned short kWalkFlag = 1;  // the default query filter skips polygons without flags

// Routes the baker's own complaints into the engine log, tagged with the level's name.
class BuildContext : public rcContext {
public:
    explicit BuildContext(const std::string& name) : rcContext(true), name_(name) {
        enableTimer(false);
    }

protected:
    // Progress messages are dropped; errors keep their level and whatever else arrives is logged
    // as a warning.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_PROGRESS) return;
        std::string text = "navmesh '" + name_ + "': " + std::string(msg, std::size_t(len));
        if (category == RC_LOG_ERROR) {
            log::EngineError(text);
        } else {
            log::EngineWarning(text);
        }
    }

private:
    std::string name_;
};

// Turns a library free function into a stateless deleter, so each early return in Build releases
// what was allocated up to then through the matching Recast or Detour call.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;
using DetourMeshPtr = std::unique_ptr<dtNavMesh, Freer<dtNavMesh, dtFreeNavMesh>>;
using DetourQueryPtr = std::unique_ptr<dtNavMeshQuery, Freer<dtNavMeshQuery, dtFreeNavMeshQuery>>;

std::string Num(float v) {
    return GeneralText(v);
}

// Empty when the agent can be baked; otherwise what is wrong with it.
std::string CheckAgent(const NavAgentSettings& a) {
    // NaN compares false with every bound, so the range tests alone would let it through.
    auto bad = [](float v) { return !std::isfinite(v); };
    if (bad(a.radius) || a.radius < 0.f) return "agent radius " + Num(a.radius) + " is not >= 0";
    if (bad(a.height) || a.height <= 0.f) return "agent height " + Num(a.height) + " is not > 0";
    if (bad(a.maxClimb) || a.maxClimb < 0.f) {
        return "agent max climb " + Num(a.maxClimb) + " is not >= 0";
    }
    if (bad(a.maxSlopeDegrees) || a.maxSlopeDegrees < 0.f || a.maxSlopeDegrees >= 90.f) {
        return "agent max slope " + Num(a.maxSlopeDegrees) + " degrees is not in [0, 90)";
    }
    if (bad(a.cellSize) || a.cellSize <= 0.f) return "cell size " + Num(a.cellSize) + " is not > 0";
    if (bad(a.cellHeight) || a.cellHeight <= 0.f) {
        return "cell height " + Num(a.cellHeight) + " is not > 0";
    }
    if (bad(a.minRegionArea) || a.minRegionArea < 0.f) {
        return "min region area " + Num(a.minRegionArea) + " is not >= 0";
    }
    // Recast needs at least three cells of headroom. The defaults give 1.8 / 0.1 = 18; a cell
    // height of 0.7 would give about 2.6 and be refused.
    if (a.height / a.cellHeight < 3.f) {
        return "agent height " + Num(a.height) + " is under three cell heights (" +
               Num(a.cellHeight) + ")";
    }
    return {};
}

std::string CheckGeometry(const NavMeshInput& in) {
    if (in.vertices.empty() || in.indices.empty()) return "has no triangles";
    if (in.indices.size() % 3 != 0) {
        return "has " + std::to_string(in.indices.size()) + " indices, not a multiple of three";
    }
    // Recast counts in int, and each vertex becomes three floats, hence the limit of a third of
    // the int range for vertices.
    if (in.vertices.size() > std::size_t(std::numeric_limits<int>::max() / 3) ||
        in.indices.size() > std::size_t(std::numeric_limits<int>::max())) {
        return "is too large to bake in one piece";
    }
    for (std::size_t i = 0; i < in.vertices.size(); ++i) {
        if (!IsFinite(in.vertices[i])) return "vertex " + std::to_string(i) + " is not finite";
    }
    // Together with the size limit above, this guarantees that Build can convert the unsigned
    // indices to int without changing a value.
    for (std::size_t i = 0; i < in.indices.size(); ++i) {
        if (in.indices[i] >= in.vertices.size()) {
            return "triangle " + std::to_string(i / 3) + " uses vertex " +
                   std::to_string(in.indices[i]) + " but there are only " +
                   std::to_string(in.vertices.size());
        }
    }
    return {};
}

// Voxel counts: heights round up so low ceilings are never let through, the climb rounds down
// so a step a hair too tall is never climbed. The nudge keeps 0.4 / 0.1 from landing on 3.99.
int VoxelsUp(float metres, float cell) {
    // With 0.1 cells, 1.85 gives 19, while 1.8 stays at 18 even if the division lands a hair above
    // it.
    return int(std::ceil(metres / cell - 1e-4f));
}
// With 0.1 cells, a climb of 0.45 gives 4, so the agent never climbs more than it was allowed.
int VoxelsDown(float metres, float cell) {
    return int(std::floor(metres / cell + 1e-4f));
}

}  // namespace

// The Detour side of a finished bake. The query holds a raw pointer to the mesh, so mesh is
// declared first and thus destroyed last. Both live on the heap, which keeps that pointer valid
// when a NavMesh is moved.
struct NavMesh::Impl {
    DetourMeshPtr mesh;
    DetourQueryPtr query;
    dtQueryFilter filter;
    int polygonCount = 0;
    // Search scratch; the reason queries are not thread-safe.
    mutable std::vector<dtPolyRef> corridor = std::vector<dtPolyRef>(kMaxPathPolys);
    // Three floats per corner, with room for 1026 corners: two more than the longest corridor has
    // polygons.
    mutable std::vector<float> corners = std::vector<float>((kMaxPathPolys + 2) * 3);

    // Returns the polygon nearest to p within the box, or 0 when a value is not finite, the search
    // fails or nothing is in range. onMesh may be read only when the result is not 0. Negative
    // extents work like positive ones.
    dtPolyRef Nearest(const glm::vec3& p, const glm::vec3& halfExtents, float* onMesh) const {
        dtPolyRef ref = 0;
        const float ext[3] = {std::abs(halfExtents.x), std::abs(halfExtents.y),
                              std::abs(halfExtents.z)};
        if (!IsFinite(p) || !IsFinite(halfExtents)) return 0;
        if (dtStatusFailed(query->findNearestPoly(glm::value_ptr(p), ext, &filter, &ref, onMesh)))
            return 0;
        return ref;
    }
};

// These are defaulted here, where Impl is complete, because unique_ptr needs the full type to
// delete it.
NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;

bool NavMesh::Build(const NavMeshInput& input) {
    // The old mesh goes first and the new one is moved in after the last step that can fail, so
    // each failing return leaves IsBuilt() false.
    impl_.reset();
    const std::string where = "navmesh '" + input.name + "': ";
    auto fail = [&](const std::string& why) {
        log::EngineError(where + why + "; the neighbour has no walkable surface");
        return false;
    };
    // Both checks must precede the configuration below, which divides by the cell sizes and
    // converts the results to int.
    if (std::string why = CheckGeometry(input); !why.empty()) return fail("input " + why);
    if (std::string why = CheckAgent(input.agent); !why.empty()) return fail(why);

    const NavAgentSettings& agent = input.agent;
    std::vector<float> verts;
    verts.reserve(input.vertices.size() * 3);
    for (const glm::vec3& v : input.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    const std::vector<int> tris(input.indices.begin(), input.indices.end());
    const int vertCount = int(input.vertices.size());
    const int triCount = int(tris.size() / 3);

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = agent.cellSize;
    cfg.ch = agent.cellHeight;
    cfg.walkableSlopeAngle = agent.maxSlopeDegrees;
    // These three are in cells, not metres. The defaults give a height of 18, a climb of 4 and a
    // radius of 0.4 / 0.15 = 2.67, rounded up to 3 cells, so walls are kept 0.45 m away.
    cfg.walkableHeight = VoxelsUp(agent.height, cfg.ch);
    cfg.walkableClimb = VoxelsDown(agent.maxClimb, cfg.ch);
    cfg.walkableRadius = VoxelsUp(agent.radius, cfg.cs);
    cfg.maxEdgeLen = int(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Square metres become a cell count: 0.5 / (0.15 * 0.15) = 22.2, cut to 22.
    cfg.minRegionArea = int(agent.minRegionArea / (cfg.cs * cfg.cs));
    // This one is a fixed count of 400 cells, so the area it covers changes with the cell size: 9
    // square metres at 0.15.
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), vertCount, cfg.bmin, cfg.bmax);
    // A little headroom so a flat level still has a vertical extent to voxelise.
    cfg.bmax[1] += agent.height;
    // Only x and z are clipped, so all storeys inside the box are kept. The default keep box is so
    // large that it leaves the level's bounds as they are.
    cfg.bmin[0] = std::max(cfg.bmin[0], input.keepMin.x);
    cfg.bmin[2] = std::max(cfg.bmin[2], input.keepMin.z);
    cfg.bmax[0] = std::min(cfg.bmax[0], input.keepMax.x);
    cfg.bmax[2] = std::min(cfg.bmax[2], input.keepMax.z);
    // Also catches a level without extent in x or z, such as a single upright wall along an axis.
    if (!(cfg.bmin[0] < cfg.bmax[0] && cfg.bmin[2] < cfg.bmax[2])) {
        return fail("the box to bake in holds none of the level");
    }

    // Counted in double before any int grid size is computed, so a huge level cannot overflow the
    // check. At 0.15, 600 m x 600 m is 4000 x 4000 cells and passes, while 700 m x 700 m exceeds
    // the limit of 4096 x 4096.
    const double cellsX = std::ceil(double(cfg.bmax[0] - cfg.bmin[0]) / cfg.cs);
    const double cellsZ = std::ceil(double(cfg.bmax[2] - cfg.bmin[2]) / cfg.cs);
    if (cellsX * cellsZ > double(kMaxGridCells)) {
        return fail("level spans " + Num(float(cellsX)) + " x " + Num(float(cellsZ)) +
                    " cells; use a larger cell size");
    }
    // Recast stores span heights in a limited number of bits, so the vertical cell count has to
    // stay below its maximum.
    if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch >= float(RC_SPAN_MAX_HEIGHT)) {
        return fail("level is " + Num(cfg.bmax[1] - cfg.bmin[1]) +
                    " m tall, too tall for cell height " + Num(cfg.ch));
    }
    // In Recast, cfg.height is the number of cells along z, not a vertical size.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    BuildContext ctx(input.name);
    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        return fail("out of memory for the voxel grid");
    }
    // Every triangle starts as not walkable, and the marking changes only those facing up within
    // the slope limit. The others are still rasterised, which is how walls and ceilings come to
    // block the agent.
    std::vector<unsigned char> areas(std::size_t(triCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), vertCount, tris.data(),
                            triCount, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), vertCount, tris.data(), areas.data(), triCount,
                              *solid, cfg.walkableClimb)) {
        return fail("could not voxelise the triangles");
    }
    // The order matters: this filter makes low obstacles such as kerbs and stair steps walkable
    // again, so running it after the next two could bring back ledges and low spaces they had
    // removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactPtr compact(rcAllocCompactHeightfield());
    if (!compact ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact)) {
        return fail("out of memory for the walkable cells");
    }
    // The compact form holds all that later stages need, so the larger grid is released before
    // they allocate.
    solid.reset();
    // Shrinking by the agent's radius comes before the regions are built, so the agent's centre
    // may go right up to the mesh edge without its body touching a wall. The region step in turn
    // reads the distance field.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *compact) ||
        !rcBuildDistanceField(&ctx, *compact) ||
        !rcBuildRegions(&ctx, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return fail("could not split the walkable cells into regions");
    }
    ContoursPtr contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return fail("could not trace the walkable regions");
    }
    if (contours->nconts == 0) {
        return fail("no floor wide and tall enough for the agent (radius " + Num(agent.radius) +
                    ", height " + Num(agent.height) + ", slope " + Num(agent.maxSlopeDegrees) +
                    ")");
    }
    PolyMeshPtr polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys)) {
        return fail("could not build polygons from the walkable regions");
    }
    // The polygons follow the floor only coarsely in height; the detail mesh adds height samples
    // taken from the compact cells, which therefore have to live until here.
    DetailPtr detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *polys, *compact, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *detail)) {
        return fail("could not sample floor heights");
    }
    if (polys->npolys == 0) return fail("no walkable polygons came out of the bake");
    // Polygons refer to vertices by 16-bit indices, and 0xffff is reserved as "no vertex".
    if (polys->nverts >= 0xffff) {
        return fail("bake has " + std::to_string(polys->nverts) +
                    " vertices, more than one mesh holds; use a larger cell size");
    }
    // Recast leaves the polygon flags for the caller to fill, and the default filter would ignore
    // every polygon whose flags stayed zero.
    for (int i = 0; i < polys->npolys; ++i) {
        polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    }

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof params);
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes these in metres, unlike the cell counts in cfg. ClosestPoint reads
    // walkableClimb back from the tile header.
    params.walkableHeight = agent.height;
    params.walkableRadius = agent.radius;
    params.walkableClimb = agent.maxClimb;
    std::memcpy(params.bmin, polys->bmin, sizeof params.bmin);
    std::memcpy(params.bmax, polys->bmax, sizeof params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        return fail("could not pack the polygons for path queries");
    }
    auto impl = std::make_unique<Impl>();
    impl->mesh.reset(dtAllocNavMesh());
    if (!impl->mesh) {
        // No mesh has taken over the packed data yet, so it is freed by hand.
        dtFree(data);
        return fail("out of memory for the mesh");
    }
    // The mesh owns the data from here on, also when init fails.
    if (dtStatusFailed(impl->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        return fail("could not load the packed polygons");
    }
    impl->query.reset(dtAllocNavMeshQuery());
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh.get(), kMaxSearchNodes))) {
        return fail("out of memory for path searches");
    }
    impl->polygonCount = polys->npolys;
    impl_ = std::move(impl);
    return true;
}

bool NavMesh::IsBuilt() const {
    return impl_ != nullptr;
}

int NavMesh::polygonCount() const {
    return impl_ ? impl_->polygonCount : 0;
}

// Works in two steps: a search over polygons gives a corridor from start to end, then that
// corridor is pulled tight into corner points.
std::vector<glm::vec3> NavMesh::FindPath(const glm::vec3& start, const glm::vec3& end) const {
    if (!impl_) return {};
    // Half extents of the search box: an end may lie up to 1 m sideways and 2 m up or down from
    // the mesh, otherwise there is no path.
    const glm::vec3 snap{1.f, 2.f, 1.f};
    float from[3];
    float to[3];
    const dtPolyRef startRef = impl_->Nearest(start, snap, from);
    const dtPolyRef endRef = impl_->Nearest(end, snap, to);
    if (!startRef || !endRef) return {};

    int polyCount = 0;
    const dtStatus status =
        impl_->query->findPath(startRef, endRef, from, to, &impl_->filter, impl_->corridor.data(),
                               &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return {};
    // A partial corridor ends at the closest reachable polygon: for the neighbour that is "no way
    // there", not a destination.
    if ((status & DT_PARTIAL_RESULT) || impl_->corridor[std::size_t(polyCount - 1)] != endRef) {
        // Only a search that hit a size limit is logged, because a route may exist there; an end
        // that is simply cut off is an ordinary answer and stays silent.
        if (status & (DT_BUFFER_TOO_SMALL | DT_OUT_OF_NODES)) {
            log::EngineWarning("navmesh: path search gave up after " + std::to_string(polyCount) +
                               " polygons; treated as unreachable");
        }
        return {};
    }

    int cornerCount = 0;
    const int maxCorners = int(impl_->corners.size() / 3);
    if (dtStatusFailed(impl_->query->findStraightPath(from, to, impl_->corridor.data(), polyCount,
                                                      impl_->corners.data(), nullptr, nullptr,
                                                      &cornerCount, maxCorners))) {
        return {};
    }
    std::vector<glm::vec3> path(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) {
        const float* c = &impl_->corners[std::size_t(i) * 3];
        path[std::size_t(i)] = {c[0], c[1], c[2]};
    }
    return path;
}

// Costs as much as FindPath, so a caller that needs the route as well should ask for the path
// once.
bool NavMesh::IsReachable(const glm::vec3& start, const glm::vec3& end) const {
    return !FindPath(start, end).empty();
}

std::optional<glm::vec3> NavMesh::ClosestPoint(const glm::vec3& p,
                                               const glm::vec3& searchHalfExtents) const {
    if (!impl_) return std::nullopt;
    glm::vec3 onMesh;
    if (!impl_->Nearest(p, searchHalfExtents, glm::value_ptr(onMesh))) return std::nullopt;
    // A millimetre of slack keeps rounding from rejecting a point that lies right on the edge of
    // the box.
    const glm::vec3 ext = glm::abs(searchHalfExtents) + glm::vec3(1e-3f);
    if (glm::all(glm::lessThanEqual(glm::abs(onMesh - p), ext))) return onMesh;
    // The search only asks that a polygon's bounds touch the box, so a tall polygon (steps up
    // to the floor above) can be the nearest with its nearest point well outside it. The
    // nearest of those whose point lies inside, by the same measure.
    dtPolyRef refs[256];
    int count = 0;
    const float half[3] = {std::abs(searchHalfExtents.x), std::abs(searchHalfExtents.y),
                           std::abs(searchHalfExtents.z)};
    // At most 256 polygons are gathered; in a box that touches more, the rest are not considered.
    if (dtStatusFailed(impl_->query->queryPolygons(glm::value_ptr(p), half, &impl_->filter, refs,
                                                   &count, 256)))
        return std::nullopt;
    std::optional<glm::vec3> best;
    float bestDistance = FLT_MAX;
    for (int i = 0; i < count; ++i) {
        glm::vec3 at;
        bool over = false;
        if (dtStatusFailed(impl_->query->closestPointOnPoly(refs[i], glm::value_ptr(p),
                                                            glm::value_ptr(at), &over)))
            continue;
        if (!glm::all(glm::lessThanEqual(glm::abs(at - p), ext))) continue;
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        // The variant that does not validate the reference is enough, as refs[i] has just come
        // from a query on this same mesh.
        impl_->mesh->getTileAndPolyByRefUnsafe(refs[i], &tile, &poly);
        const glm::vec3 d = at - p;
        float distance = glm::dot(d, d);
        // When p is above or below the polygon, only the height beyond the climb counts. With a
        // climb of 0.4, a floor 1.0 straight below scores 0.6 * 0.6 = 0.36 and loses to a point
        // 0.5 to the side at the same height, which scores 0.25; a floor within 0.4 scores 0.
        if (over) {
            const float above = std::abs(d.y) - tile->header->walkableClimb;
            distance = above > 0.f ? above * above : 0.f;
        }
        if (distance < bestDistance) bestDistance = distance, best = at;
    }
    return best;
}

// With no mesh built it returns true and leaves hitPoint alone; in the other true cases hitPoint,
// if given, is written.
bool NavMesh::Raycast(const glm::vec3& from, const glm::vec3& to, glm::vec3* hitPoint) const {
    if (!impl_) return true;
    glm::vec3 start;
    const dtPolyRef startRef = impl_->Nearest(from, {1.f, 2.f, 1.f}, glm::value_ptr(start));
    // Nearest has already rejected a non-finite `from`, but `to` is never snapped and needs its
    // own check.
    if (!startRef || !IsFinite(to)) {
        if (hitPoint) *hitPoint = from;
        return true;
    }
    dtRaycastHit hit;
    std::memset(&hit, 0, sizeof hit);
    if (dtStatusFailed(impl_->query->raycast(startRef, glm::value_ptr(start), glm::value_ptr(to),
                                             &impl_->filter, 0, &hit))) {
        if (hitPoint) *hitPoint = start;
        return true;
    }
    // Detour reports FLT_MAX when the walk reaches `to` unhindered. Otherwise t is the fraction
    // covered: from x = 2 towards x = 6, t = 0.25 puts the hit at x = 3. Its height lies on the
    // line between the two points and is not sampled from the floor.
    if (hit.t == FLT_MAX) return false;
    if (hitPoint) *hitPoint = start + (to - start) * hit.t;
    return true;
}

}  // namespace sh
