// The roads laid out by cell give the network's own nearest road wherever one lies within
// their reach, ties and a network moved away from the origin included.
#include "platform/kits/nearby_roads.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace mobtown {
namespace {

class NearbyRoadsTest : public ::testing::Test {
  protected:
    // A 3 x 3 grid of two-lane roads 100 m apart, a diagonal across it, a wide avenue the
    // other way, and a road to a junction that is not there.
    NearbyRoadsTest() {
        GameObject* roads = engine.CreateObject("Roads");
        network = roads->AddComponent<RoadNetwork>();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                network->junctions.items.push_back({100.0f * column, 0, 100.0f * row});
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                network->roads.items.push_back(Road{3 * row + column, 3 * row + column + 1, 2, 8});
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 2; ++row)
                network->roads.items.push_back(Road{3 * row + column, 3 * (row + 1) + column, 2, 8});
        network->roads.items.push_back(Road{0, 8, 2, 8});
        network->roads.items.push_back(Road{2, 6, 6, 20});
        network->roads.items.push_back(Road{4, 40, 2, 8});
    }

    // Over a field of points beyond the roads on every side: the same road, the same point
    // on it and the same distance wherever the network's nearest is within `reach`.
    void AnswersAsTheNetwork(const NearbyRoads& nearby, float reach, Vec3 shift) {
        int within = 0, ties = 0;
        for (float x = -40; x <= 240; x += 0.5f)
            for (float z = -40; z <= 240; z += 0.75f) {
                const Vec3 point{shift.x + x, 0, shift.z + z};
                const RoadNetwork::OnRoad expected = network->Nearest(point);
                const RoadNetwork::OnRoad got = nearby.Nearest(point);
                if (expected.road >= 0 && expected.distance <= reach) {
                    ++within;
                    ASSERT_EQ(got.road, expected.road) << x << ", " << z;
                    ASSERT_EQ(got.along, expected.along) << x << ", " << z;
                    ASSERT_EQ(got.distance, expected.distance) << x << ", " << z;
                    ASSERT_EQ(got.point, expected.point) << x << ", " << z;
                    RoadNetwork::OnRoad other;
                    for (int i = 0; i < network->roads.Count(); ++i)
                        ties += i != expected.road && network->Project(i, point, other) &&
                                other.distance == expected.distance;
                } else {
                    ASSERT_TRUE(got.road < 0 || got.distance > reach) << x << ", " << z;
                }
            }
        EXPECT_GT(within, 40000) << "the points asked about must include many near the roads";
        EXPECT_GT(ties, 100) << "... and many as near to two roads (the first one answers)";
    }

    Engine engine{EngineSettings{"/nonexistent"}};
    RoadNetwork* network = nullptr;
};

TEST_F(NearbyRoadsTest, TheNearestRoadWithinReachIsTheNetworksOwn) {
    for (float reach : {5.0f, 11.0f, 30.0f}) {
        SCOPED_TRACE(reach);
        NearbyRoads nearby;
        nearby.Lay(*network, reach);
        ASSERT_TRUE(nearby.LaidFor(*network));
        AnswersAsTheNetwork(nearby, reach, {});
    }
}

TEST_F(NearbyRoadsTest, AMovedOrChangedNetworkIsLaidAnew) {
    NearbyRoads nearby;
    nearby.Lay(*network, 11);
    network->gameObject()->SetPosition({1000, 0, -500});
    EXPECT_FALSE(nearby.LaidFor(*network));
    nearby.Lay(*network, 11);
    ASSERT_TRUE(nearby.LaidFor(*network));
    AnswersAsTheNetwork(nearby, 11, {1000, 0, -500});
    network->roads.items.pop_back();
    EXPECT_FALSE(nearby.LaidFor(*network));
}

TEST_F(NearbyRoadsTest, NoRoadsOrAPointNotFiniteFindNone) {
    NearbyRoads nearby;
    EXPECT_LT(nearby.Nearest({0, 0, 0}).road, 0);
    nearby.Lay(*network, 11);
    EXPECT_LT(nearby.Nearest({NAN, 0, 0}).road, 0);
    EXPECT_LT(nearby.Nearest({0, 0, INFINITY}).road, 0);
    network->roads.items.clear();
    nearby.Lay(*network, 11);
    EXPECT_LT(nearby.Nearest({0, 0, 0}).road, 0);
}

}  // namespace
}  // namespace mobtown
