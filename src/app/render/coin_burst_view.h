#pragma once
// Coins that come in burst out of the middle of the screen: a flash of the burst art and a
// fan of spinning coins that fly up, fall and fade, for a moment from the first picture
// that shows the gain (not under a full-screen ad).
#include "app/render/painter.h"
#include "platform/core/engine.h"

namespace mobtown {

void DrawCoinBurst(Engine& engine, Painter& painter);

}  // namespace mobtown
