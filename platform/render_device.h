// Software stand-in for the display device (stub until the rasterizer lands).
#pragma once
namespace platform {
class RenderDevice;
class DeviceTexture;
}
