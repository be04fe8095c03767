#include "platform/render_device.h"
