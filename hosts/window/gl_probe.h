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

namespace hosts {

// True when `renderer` (a GL_RENDERER string) names a software rasteriser:
// llvmpipe, softpipe, swrast, "Software Rasterizer".
bool SoftwareGlRenderer(std::string_view renderer);

// The GL_RENDERER of the X display that DISPLAY names, asked in a child
// process (up to a second); empty when GL cannot be had there.
std::string GlRendererName();

}  // namespace hosts
