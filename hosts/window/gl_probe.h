// Whether OpenGL on this X display runs on a GPU. SDL cannot tell: its GL
// renderer calls itself accelerated on any GL, Mesa's software rasterisers
// too, and those draw a large window's every frame on the CPU, with some
// 60 MiB of driver and threads. GL names its renderer (GL_RENDERER); the
// software ones are known by name.
//
// Making a GL context loads the driver into the process for good, so the
// question is asked in a child process of its own, which reports the name
// and ends.
#pragma once

#include <string>
#include <string_view>

namespace hosts::window {

// True when `renderer` (a GL_RENDERER string) names a software rasteriser:
// llvmpipe, softpipe, swrast, "Software Rasterizer".
bool SoftwareGlRenderer(std::string_view renderer);

// The question under way in its child process. Started early, it is asked
// while SDL and the window start, and heard only when the window is large.
struct GlProbe {
  int child = -1;   // its process, or -1
  int answer = -1;  // the pipe it answers on
};

// Whether the X display that DISPLAY names offers GL in hardware at all:
// direct rendering (DRI3 or DRI2, as Mesa's drivers take it) or NVIDIA's
// own GLX. Without any, GLX can only be a software rasteriser, and there is
// no need to ask (Xvfb, a remote desktop, a VM without 3D).
bool HardwareGlOffered();

// Asks GL on the X display that DISPLAY names for its renderer's name,
// where HardwareGlOffered; the answer is empty otherwise.
GlProbe StartGlProbe();

// The same question, asked and heard at once.
std::string GlRendererName();

// The name (waiting up to a second for it), or empty when GL cannot be had
// there; the probe is over.
std::string GlProbeAnswer(GlProbe& probe);

// Ends a probe unheard (nothing when it is over).
void DropGlProbe(GlProbe& probe);

}  // namespace hosts::window
