#pragma once
// The engine's own component and record types (widgets, audio, bodies, kits...).

namespace mobtown {

// Adds them to the type registry; calling it again changes nothing.
void RegisterEngineTypes();

}  // namespace mobtown
