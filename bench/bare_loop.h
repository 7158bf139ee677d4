#pragma once
// The limit a frame of scripts is held to: objects each made on its own on the heap, each
// with one virtual call. Their class is known only to bare_loop.cpp, so a loop elsewhere
// makes a real virtual call on each, as the engine's passes do on a script: seeing the
// class, the compiler would turn the call into the counting it does.
#include <cstdint>
#include <memory>

namespace mobtown::bench {

class BareObject {
  public:
    virtual ~BareObject() = default;
    virtual void Update() = 0;  // counts one update
    std::uint64_t updates = 0;
};

std::unique_ptr<BareObject> MakeBareObject();

}  // namespace mobtown::bench
