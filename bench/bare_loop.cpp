/*
 * Hands out heap objects whose virtual Update adds one to their public count.
 */
#include "bare_loop.h"

namespace mobtown::bench {
namespace {

class BareCounter final : public BareObject {
  public:
    void Update() override { ++updates; }
};

}  // namespace

std::unique_ptr<BareObject> MakeBareObject() {
    return std::make_unique<BareCounter>();
}

}  // namespace mobtown::bench
