// The road network as the minimap and traffic use it: the shortest way along the roads,
// lanes on the right, faults of a broken network; the route drawer that follows its ends;
// and the game's own city, whose every level can be driven along its roads.
#include "platform/kits/road_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/tools/validate_city.h"
#include "platform/core/engine.h"
#include "platform/kits/minimap.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;

class RoadNetworkTest : public ::testing::Test {
  protected:
    // A 3 x 3 grid 100 m apart, junction 3 * row + column, without the road between the
    // middle junction (4) and the one east of it (5).
    RoadNetworkTest() {
        GameObject* roads = engine.CreateObject("Roads");
        network = roads->AddComponent<RoadNetwork>();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                network->junctions.items.push_back({100.0f * column, 0, 100.0f * row});
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                if (!(row == 1 && column == 1)) Link(3 * row + column, 3 * row + column + 1);
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 2; ++row) Link(3 * row + column, 3 * (row + 1) + column);
    }
    void Link(int from, int to) { network->roads.items.push_back(Road{from, to, 2, 8}); }

    Engine engine{EngineSettings{"/nonexistent"}};
    RoadNetwork* network = nullptr;
};

TEST(RoadNetworkRun, ANetworkOfACrashedRunIsForgotten) {
    {
        Engine crashed{EngineSettings{"/nonexistent"}};
        crashed.CreateObject("Roads")->AddComponent<RoadNetwork>();
        ASSERT_NE(RoadNetwork::Active(crashed), nullptr);
        crashed.Abandon();  // no last messages: the network never hears it is switched off
    }
    Engine next{EngineSettings{"/nonexistent"}};
    EXPECT_EQ(RoadNetwork::Active(next), nullptr);
}

TEST_F(RoadNetworkTest, TheShortestWayGoesAroundAMissingRoad) {
    std::vector<Vec3> path;
    float length = 0;
    // From just north of the middle junction to just south of the east one, 100 m apart
    // as the crow flies: round the block either way.
    ASSERT_TRUE(network->ShortestPath({100, 0, 103}, {200, 0, 97}, path, length));
    EXPECT_NEAR(length, 3 + 100 + 100 + 97, 0.01f);
    EXPECT_EQ(path.front(), (Vec3{100, 0, 103}));
    EXPECT_EQ(path.back(), (Vec3{200, 0, 97}));
    for (size_t i = 1; i + 1 < path.size(); ++i) EXPECT_TRUE(network->OnSurface(path[i])) << i;

    // Two points on one road: straight along it.
    ASSERT_TRUE(network->ShortestPath({10, 0, 0}, {90, 0, 2}, path, length));
    EXPECT_NEAR(length, 82, 0.01f);
    EXPECT_EQ(path.size(), 4u);
}

TEST_F(RoadNetworkTest, LanesKeepToTheRight) {
    // Road 0 runs east from junction 0 to 1: its first lane is on the south side (-z).
    const Vec3 east = network->LanePoint(0, 0, 50);
    EXPECT_NEAR(east.x, 50, 1e-4f);
    EXPECT_NEAR(east.z, -2, 1e-4f);
    EXPECT_NEAR(network->LanePoint(0, 1, 50).z, 2, 1e-4f);
    EXPECT_TRUE(network->OnSurface({50, 0, 3.9f}));
    EXPECT_FALSE(network->OnSurface({50, 0, 4.1f}));
    EXPECT_EQ(network->Nearest({50, 0, 30}).road, 0);
}

TEST_F(RoadNetworkTest, TheLaidOutSurfacesAnswerAsTheNetworkDoes) {
    Link(0, 8);  // a diagonal across the grid, and a wide road
    network->roads.items.push_back(Road{2, 6, 6, 20});
    RoadSurfaces surfaces;
    surfaces.Lay(*network);
    int on = 0;
    for (float x = -40; x <= 240; x += 0.7f)
        for (float z = -40; z <= 240; z += 0.9f) {
            const Vec3 point{x, 0, z};
            ASSERT_EQ(surfaces.Covers(point), network->OnSurface(point)) << x << ", " << z;
            on += network->OnSurface(point);
        }
    EXPECT_GT(on, 10000) << "the points asked about must include many on the roads";
}

// Metres from `point` to road `road` of `network` as the crow flies to its middle line.
double ToRoad(const RoadNetwork& network, int road, Vec3 point) {
    const Vec3 a = network.Junction(network.roads.items[road].from);
    const Vec3 b = network.Junction(network.roads.items[road].to);
    const double dx = double{b.x} - a.x, dz = double{b.z} - a.z;
    const double t = std::clamp(((point.x - a.x) * dx + (point.z - a.z) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
    return std::hypot(point.x - (a.x + t * dx), point.z - (a.z + t * dz));
}

TEST_F(RoadNetworkTest, TheNearestRoadIsFoundFarAndNearAndAfterTheNetworkChanges) {
    const auto check = [&](const char* when) {
        for (float x = -900; x <= 1100; x += 37.3f)
            for (float z = -700; z <= 900; z += 29.1f) {
                const Vec3 point{x, 0, z};
                double nearest = INFINITY;
                for (int i = 0; i < network->roads.Count(); ++i)
                    nearest = std::min(nearest, ToRoad(*network, i, point));
                const RoadNetwork::OnRoad on = network->Nearest(point);
                ASSERT_GE(on.road, 0) << when << " " << x << ", " << z;
                EXPECT_NEAR(on.distance, nearest, 1e-3) << when << " " << x << ", " << z;
                EXPECT_NEAR(ToRoad(*network, on.road, point), nearest, 1e-3) << when;
            }
    };
    check("at first");
    network->gameObject()->localPosition = {-250, 0, 130};  // the whole network moves
    check("moved");
    Link(0, 8);  // a new road, and a junction moved far off
    network->junctions.items[2] = {700, 0, -400};
    check("changed");
    EXPECT_EQ(network->Nearest({NAN, 0, 0}).road, -1);
    RoadNetwork* empty = engine.CreateObject("Empty")->AddComponent<RoadNetwork>();
    EXPECT_EQ(empty->Nearest({1, 0, 1}).road, -1);
}

TEST_F(RoadNetworkTest, ABrokenNetworkSaysWhereAndFindsNoWay) {
    EXPECT_TRUE(network->Faults().empty());
    network->junctions.items.push_back({500, 0, 500});  // junction 9, reached by nothing
    Link(2, 2);
    Link(1, 12);
    const std::vector<std::string> faults = network->Faults();
    ASSERT_EQ(faults.size(), 3u) << ::testing::PrintToString(faults);
    EXPECT_EQ(faults[0], "roads[11]: leads from junction 2 to itself");
    EXPECT_EQ(faults[1], "roads[12]: no junction 12");
    EXPECT_EQ(faults[2], "junctions[9]: no road leads there from junction 0");

    RoadNetwork* empty = engine.CreateObject("Empty")->AddComponent<RoadNetwork>();
    std::vector<Vec3> path;
    float length = 0;
    EXPECT_FALSE(empty->ShortestPath({}, {1, 0, 1}, path, length));
    EXPECT_TRUE(path.empty());
}

TEST_F(RoadNetworkTest, TheRouteDrawerFollowsItsEndsWhenTheyMoveFar) {
    GameObject* from = engine.CreateObject("From");
    GameObject* to = engine.CreateObject("To");
    from->localPosition = {0, 0, 50};
    to->localPosition = {200, 0, 50};
    auto* route = engine.CreateObject("Route")->AddComponent<RouteDrawer>();
    route->start = from;
    route->destination = to;
    engine.Step(1.0f / 60);
    EXPECT_NEAR(route->length(), 50 + 200 + 50, 0.01f) << "down the west road, across, up";
    ASSERT_EQ(route->path().Count(), 7);
    EXPECT_EQ(route->path().items[3], (Vec3{100, 0, 0}));

    from->localPosition = {0, 0, 55};  // a step: the route stays as it was
    engine.Step(1.0f / 60);
    EXPECT_NEAR(route->length(), 300, 0.01f);
    from->localPosition = {180, 0, 200};  // far: found again
    engine.Step(1.0f / 60);
    EXPECT_NEAR(route->length(), 20 + 100 + 50, 0.01f);

    network->SetEnabled(false);  // no city: straight across
    route->Recompute();
    EXPECT_NEAR(route->length(), std::hypot(20.0f, 150.0f), 0.01f);
    EXPECT_EQ(route->path().Count(), 2);
}

TEST(CityMap, EveryLevelCanBeDrivenAlongTheRoadsThroughItsTollBooth) {
    const CityReport report = CheckCity(MOBTOWN_ROOT);
    EXPECT_TRUE(report.faults.empty()) << ::testing::PrintToString(report.faults);
    ASSERT_EQ(report.routeLengths.size(), 5u);
    for (float metres : report.routeLengths) EXPECT_GT(metres, 100);
}

// The game's files in a folder of their own, with the environment changed by `edit`.
fs::path GameCopy(const std::function<void(std::string&)>& edit) {
    std::string pattern = (fs::path(::testing::TempDir()) / "mobtown-city-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    const fs::path copy = pattern;
    const fs::path root = MOBTOWN_ROOT;
    fs::copy(root / "scenes", copy / "scenes", fs::copy_options::recursive);
    fs::copy(root / "resources", copy / "resources", fs::copy_options::recursive);
    const fs::path environment = copy / "resources/Prefabs/Environment.json";
    std::stringstream text;
    text << std::ifstream(environment).rdbuf();
    std::string json = text.str();
    edit(json);
    std::ofstream(environment) << json;
    return copy;
}

TEST(CityMap, ABuildingOnALevelsRoadIsFound) {
    // A block set down on the harbour road where level index 1 drives south to the docks.
    const fs::path copy = GameCopy([](std::string& json) {
        const std::string pose = "[120, 0, 180]";
        const size_t at = json.find(pose, json.find("\"Downtown\""));
        ASSERT_NE(at, std::string::npos);
        json.replace(at, pose.size(), "[540, 0, 200]");
    });
    ASSERT_FALSE(copy.empty());
    const CityReport report = CheckCity(copy.string());
    fs::remove_all(copy);
    std::string all;
    for (const std::string& f : report.faults) all += f + "\n";
    EXPECT_NE(all.find("resources/Prefabs/Environment.json: /Environment/Roads:RoadNetwork.roads["),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("runs into /Environment/Buildings/Downtown"), std::string::npos) << all;
    EXPECT_NE(all.find("scenes/gangster_mode.json: /World/CarStartPoses/Level2: the drive of level "
                       "index 1 runs into /Environment/Buildings/Downtown"),
              std::string::npos)
        << all;
}

// The walking and traffic-light checks, each shown failing on a copy of the game with one
// edit to its city: the fault names the place and says what is wrong there.
TEST(CityMap, AWalledOffWalkOrFightAndADriveWithoutLightsAreFound) {
    struct Case {
        const char* what;
        const char* from;  // text of the environment to change
        const char* to;
        const char* fault;  // a line of the report that must be there
    };
    const Case cases[] = {
        {"the jail yard's gate bricked up",
         "\"name\": \"SouthWallWest\", \"position\": [-19.1, 0, -53], \"components\": "
         "[{\"type\": \"Collider\", \"size\": [56.3,",
         "\"name\": \"SouthWallWest\", \"position\": [0, 0, -53], \"components\": "
         "[{\"type\": \"Collider\", \"size\": [96,",
         "scenes/gangster_mode.json: /World/PlayerStartPoses/Level1: the walk of level index 0 "
         "to its car at /World/CarStartPoses/Level1 is walled off"},
        {"a fence across the island's pier",
         "\"name\": \"CratesEast\", \"position\": [756, 0, 346], \"components\": "
         "[{\"type\": \"Look\", \"art\": \"crate\"}, {\"type\": \"Collider\", \"size\": [4, 2, 3]",
         "\"name\": \"CratesEast\", \"position\": [770, 0, 360], \"components\": "
         "[{\"type\": \"Look\", \"art\": \"crate\"}, {\"type\": \"Collider\", \"size\": [2, 2, 20]",
         "scenes/gangster_mode.json: /World/Levels/Level3/Enemies/Enemy5: cannot be reached on "
         "foot from /World/PlayerSecondPoses/Level3, where level index 2 gets out"},
        {"no avenue left, so no junction has lights",
         "\"lanes\": 4, \"width\": 14", "\"lanes\": 2, \"width\": 14",
         "scenes/gangster_mode.json: /World/CarStartPoses/Level5: the drive of level index 4 "
         "meets no traffic lights"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool edited = false;
        const fs::path copy = GameCopy([&](std::string& json) {
            for (size_t at = json.find(c.from); at != std::string::npos;
                 at = json.find(c.from, at + 1)) {
                json.replace(at, std::string(c.from).size(), c.to);
                edited = true;
            }
        });
        ASSERT_FALSE(copy.empty());
        const CityReport report = CheckCity(copy.string());
        fs::remove_all(copy);
        ASSERT_TRUE(edited) << "the city no longer holds the text the case changes";
        EXPECT_NE(std::find(report.faults.begin(), report.faults.end(), c.fault),
                  report.faults.end())
            << ::testing::PrintToString(report.faults);
    }
}

}  // namespace
}  // namespace mobtown
