/*
 * Builds a scene as JSON text and checks the engine's loaded copy of it. Two script types and a
 * record describe their fields to the engine, and the generator writes values under those same
 * field names, so a renamed field must change in both places. One running number, passed through
 * the whole build, varies the values, tags and flags from object to object. The check then walks
 * the live objects and tests their links and Awake calls.
 */
#include "generated_city.h"

#include <nlohmann/json.hpp>

#include "platform/core/describe.h"
#include "probe_type.h"

namespace mobtown::bench {
namespace {

// A stop along a route: a record in a list, as level tables are.
struct BenchStop {
    MOBTOWN_RECORD(BenchStop)
    std::string label;
    float wait = 0;
    ObjRef at;
};
MOBTOWN_PROBE_TYPE(BenchStop)
void BenchStop::Describe(Describer<BenchStop>& d) {
    MOBTOWN_FIELD(d, label);
    MOBTOWN_FIELD(d, wait);
    MOBTOWN_FIELD(d, at);
}

// Plain settings of every kind a scene sets.
class BenchProps : public Script {
    MOBTOWN_COMPONENT(BenchProps, Script)
  public:
    void Awake() override { awoken = true; }
    int count = 0;
    float speed = 0;
    bool armed = false;
    std::string label;
    Vec3 offset;
    List<float> weights;
    // Left out of Describe, so it is not a scene setting: true means that Awake ran.
    bool awoken = false;
};
MOBTOWN_PROBE_TYPE(BenchProps)
void BenchProps::Describe(Describer<BenchProps>& d) {
    MOBTOWN_FIELD(d, count);
    MOBTOWN_FIELD(d, speed);
    MOBTOWN_FIELD(d, armed);
    MOBTOWN_FIELD(d, label);
    MOBTOWN_FIELD(d, offset);
    MOBTOWN_FIELD(d, weights);
}

// References to an object, a component, a list of objects and records holding objects.
class BenchLinks : public Script {
    MOBTOWN_COMPONENT(BenchLinks, Script)
  public:
    ObjRef target;
    Ref<BenchProps> props;
    List<ObjRef> neighbours;
    List<BenchStop> stops;
};
MOBTOWN_PROBE_TYPE(BenchLinks)
void BenchLinks::Describe(Describer<BenchLinks>& d) {
    MOBTOWN_FIELD(d, target);
    MOBTOWN_FIELD(d, props);
    MOBTOWN_FIELD(d, neighbours);
    MOBTOWN_FIELD(d, stops);
}

// With the lots below, a district holds 90 lots, 9 blocks and its own root, 100 objects in all.
// CityObjects counts on that total, so change them together.
constexpr int kBlocks = 9;
constexpr int kLots = 10;

// The two components every object carries; `n` numbers the object in the file.
nlohmann::json Components(const std::string& path, const std::string& parentPath,
                          const std::string& siblingA, const std::string& siblingB, int n) {
    nlohmann::json props = {{"type", "BenchProps"},
                            {"count", n},
                            {"speed", 0.5 * n},
                            {"armed", n % 2 == 0},
                            {"label", "lot " + std::to_string(n)},
                            {"offset", {n % 7, 0.25, -1.5}},
                            {"weights", {0.1, 0.2, 0.3, 0.4}}};
    // The target is the parent, or null for a root, whose parent path is empty. Disabling this
    // component on every fifth object does not upset LoadedWhole, which looks at Awake on the
    // other one.
    nlohmann::json links = {
        {"type", "BenchLinks"},
        {"enabled", n % 5 != 0},
        {"target", parentPath.empty() ? nlohmann::json(nullptr) : nlohmann::json(parentPath)},
        {"props", path + ":BenchProps"},
        {"neighbours", {siblingA, siblingB}},
        {"stops",
         {{{"label", "in"}, {"wait", 1.5}, {"at", siblingA}},
          {{"label", "out"}, {"wait", 2.0}, {"at", path}}}}};
    // Both elements are objects, not pairs led by a string, so the braces build a JSON array.
    return {props, links};
}

// Object `name` under `parentPath`, the `index`th of `siblings` named `prefix` + number.
nlohmann::json Object(const std::string& name, const std::string& parentPath,
                      const std::string& prefix, int index, int siblings, int& n) {
    const std::string path = parentPath + "/" + name;
    // Wraps round the siblings: for Lot9 of 10, offsets 1 and 2 give Lot0 and Lot1. With a single
    // district both name the district itself.
    const auto sibling = [&](int offset) {
        return parentPath + "/" + prefix + std::to_string((index + offset) % siblings);
    };
    nlohmann::json object = {
        {"name", name},
        {"position", {index * 10.0, 0, n * 0.5}},
        {"rotation", {0, index * 15.0, 0}},
        {"components", Components(path, parentPath, sibling(1), sibling(2), n)}};
    if (n % 3 == 0) object["tag"] = "Respawn";
    // Number 99 is the root of District0, so that district starts inactive with everything under
    // it, and LoadedWhole expects no Awake there.
    if (n % 11 == 0) object["active"] = false;
    ++n;
    return object;
}

}  // namespace

std::string GenerateCity(int districtCount, bool indented) {
    // Children are numbered before their parent: in the first district Lot0 to Lot9 of Block0 take
    // 0 to 9, Block0 takes 10 and the root takes 99.
    int n = 0;
    nlohmann::json districts = nlohmann::json::array();
    for (int d = 0; d < districtCount; ++d) {
        const std::string district = "District" + std::to_string(d);
        nlohmann::json blocks = nlohmann::json::array();
        for (int b = 0; b < kBlocks; ++b) {
            const std::string blockPath = "/" + district + "/Block" + std::to_string(b);
            nlohmann::json lots = nlohmann::json::array();
            for (int l = 0; l < kLots; ++l)
                lots.push_back(Object("Lot" + std::to_string(l), blockPath, "Lot", l, kLots, n));
            nlohmann::json block =
                Object("Block" + std::to_string(b), "/" + district, "Block", b, kBlocks, n);
            block["children"] = std::move(lots);
            blocks.push_back(std::move(block));
        }
        nlohmann::json root = Object(district, "", "District", d, districtCount, n);
        root["children"] = std::move(blocks);
        districts.push_back(std::move(root));
    }
    return nlohmann::json{{"scene", kCitySceneName}, {"objects", districts}}.dump(indented ? 2 : -1);
}

// `why` must come in empty: it is not cleared here, and the result is whether it stayed empty.
bool LoadedWhole(Engine& engine, int districtCount, std::string& why) {
    int objects = 0;
    bool whole = true;
    engine.ForEachObject([&](GameObject* o) {
        ++objects;
        const auto* links = o->GetComponent<BenchLinks>();
        const auto* props = o->GetComponent<BenchProps>();
        // The null tests come first because the later terms dereference both components.
        whole = whole && links && props && links->props.get() == props &&
                links->neighbours.Count() == 2 && links->neighbours[1].get() &&
                links->stops[0].at.get() && (props->awoken || !o->activeInHierarchy());
    });
    // A wrong total is reported ahead of broken references, so `why` names only the first of the
    // two.
    if (objects != CityObjects(districtCount))
        why = std::to_string(objects) + " objects built";
    else if (!whole)
        why = "a reference or an Awake is missing";
    return why.empty();
}


}  // namespace mobtown::bench
