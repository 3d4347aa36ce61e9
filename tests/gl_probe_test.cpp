// The window's question to GL: the software rasterisers by their renderer
// names, GPUs (whose drivers may name LLVM too) not.
#include "hosts/window/gl_probe.h"

#include <gtest/gtest.h>

namespace {

TEST(GlProbe, SoftwareRasterisersAreKnownByName) {
  struct Case {
    const char* renderer;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa X11 swrast", true},
      {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl (Mesa Intel(R) UHD Graphics 630)", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hosts::window::SoftwareGlRenderer(c.renderer), c.software) << c.renderer;
}

}  // namespace
