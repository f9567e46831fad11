#pragma once
// The renderer's passes, in the order Renderer::drawFrame runs them. Each
// pass sets the GL state it relies on, draws, and counts its draw calls in
// the context; none leaves anything behind that a later pass depends on.
// What each draws is written down in docs/rendering.md.

#include <vector>

#include "engine/frontend/frame_target.h"
#include "engine/frontend/render_context.h"

namespace sf {
class MeshRenderer;
}

namespace sf::frontend {

// An enabled mesh of the frame, with what its material says.
struct MeshItem {
  MeshRenderer* renderer = nullptr;
  Mat4 model;
  Color color;
  const MeshGpu* mesh = nullptr;
  float emission = 0, smoothness = 0.2f;
  float waves = 0;            // the material's "_Waves": moving waves on upward faces
  Vec3 boundsMin, boundsMax;  // world-space box
  float depth = 0;            // of the box's centre along the camera's view
  bool inView = true;         // the box is (at least partly) inside the view's frustum
};

// Every enabled mesh of the scene, also those out of view (they still cast
// and take blob shadows); the drawing passes skip those not inView.
struct FrameMeshes {
  std::vector<MeshItem> opaque;      // in draw order (RenderOptions::frontToBack)
  std::vector<MeshItem> seeThrough;  // in scene order; sorted by the see-through pass
  std::vector<MeshItem> outlined;    // opaque meshes with an outline, drawn by the outline pass
};

// 1. Clears the picture to the camera's background (no camera: the fog
// colour), the depth and the stencil.
void clearPass(RenderContext& ctx, const FrameView& view);
// 1b. Where the screen's canvases will surely cover the scene (the opaque
// inside of their opaque nine-sliced pictures), the depth is set nearest and
// the stencil to 1: the scene's passes, all depth-tested, and the smoothing,
// stencil-tested, leave those pixels out. True when it covered anything.
bool coverPass(RenderContext& ctx, const FrameView& view);
// 1c. A view that stood still since the last frame keeps its sky's picture
// (KeptSky): worked out once over the whole screen, then, while nothing the
// sky depends on changes, copied whole into the picture before the meshes
// (`canCopy`: the frame buffer takes a copy, it is not multisampled). True
// when it did: the sky pass then draws nothing.
bool keptSkyPass(RenderContext& ctx, const FrameView& view, bool canCopy);
// 2. The sky gradient behind everything, when the scene has a sky material.
void skyPass(RenderContext& ctx, const FrameView& view);
// The frame's meshes, sorted into opaque and see-through (no drawing).
FrameMeshes gatherMeshes(RenderContext& ctx, const FrameView& view);
// 3. Opaque meshes, lit, with depth.
void opaquePass(RenderContext& ctx, const FrameView& view, const FrameMeshes& meshes);
// 4. Blob shadows under small shadow casters.
void shadowPass(RenderContext& ctx, const FrameView& view, const FrameMeshes& meshes);
// 5. See-through meshes, sprites and particle systems, farthest first.
void seeThroughPass(RenderContext& ctx, const FrameView& view, const FrameMeshes& meshes);
// 6. Outlined meshes over everything drawn so far (the pair stays readable in
// front of effects too): each with an outline in black or white, whichever
// stands out from what is behind it, then lit with a rim of light.
void outlinePass(RenderContext& ctx, const FrameView& view, const FrameMeshes& meshes);
// 7. World-space canvases, in the scene with depth test.
void worldCanvasPass(RenderContext& ctx, const FrameView& view);
// 8. Overlay and camera canvases over the whole screen, bottom first.
void uiPass(RenderContext& ctx, const FrameView& view);
// Between 6 and 7 where the frame is smoothed after the fact (software
// rasterisers): the scene's picture into the frame buffer, edges blended;
// with `covered`, only where the stencil is 0 (coverPass).
void smoothPass(RenderContext& ctx, FrameTarget& target, bool covered);

// Shared by the mesh passes: the GL state of lit meshes; and one mesh drawn
// lit, with the program it needs (waves, a rim of light, or neither), which
// gets the frame's light, fog and camera the first time it is used in a frame.
void useLitProgram(RenderContext& ctx, const FrameView& view);
void drawLitMesh(RenderContext& ctx, const FrameView& view, const MeshItem& item, float rim = 0);
// Upper-left 3x3 of the inverse transpose of m, column-major: normals under any scale.
void normalMatrix(const Mat4& m, float out[9]);
// Shared by the canvas passes: one canvas as one draw call.
void drawCanvas(RenderContext& ctx, const CanvasLayout& canvas, const Mat4& mvp, bool world);
// The quads (canvas units) of a screen canvas that its drawing will surely
// cover with opaque colour, for coverPass; `pixel` is one pixel's size in
// canvas units.
void emitCover(RenderContext& ctx, const CanvasLayout& canvas, Vec2 pixel, std::vector<Vertex>& out);

}  // namespace sf::frontend
