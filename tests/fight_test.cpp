// The on-foot fight: health and its one death, guns picked up and fired with the game's
// aim, the hit marker, the health bar, the enemies who notice the player, close in and
// shoot back, and the lines of sight walls cut; the bot steps out to get a hidden enemy.
#include <gtest/gtest.h>

#include <cmath>

#include "app/bot/autopilot.h"
#include "platform/core/engine.h"
#include "platform/device/random.h"
#include "platform/kits/character.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/health.h"
#include "platform/kits/nav_grid.h"
#include "platform/kits/shooter.h"
#include "platform/kits/weapon.h"
#include "platform/physics/physics.h"
#include "platform/physics/raycast.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/ui.h"
#include "probe_type.h"

namespace mobtown {

// Counts the deaths wired to it.
class DeathTally : public Component {
    MOBTOWN_COMPONENT(DeathTally, Component)
  public:
    int deaths = 0;
    void Count() { ++deaths; }
};

MOBTOWN_PROBE_TYPE(DeathTally)

void DeathTally::Describe(Describer<DeathTally>& d) {
    MOBTOWN_OP(d, Count);
}

namespace {

constexpr float kFrame = 1.0f / 60;

// A player at the origin looking along +z with a pistol and a rifle on the ground, a
// hit marker and a health bar on the HUD, a counter the enemies' deaths call, and enemies
// and walls placed per test.
constexpr const char* kField = R"([
  {"name": "Counter", "components": [{"type": "DeathTally"}]},
  {"name": "Hud", "children": [
    {"name": "HitMarker", "components": [{"type": "HitMarker"}, {"type": "Image"}]},
    {"name": "HealthBar", "components": [
      {"type": "Image"}, {"type": "HealthBar", "health": "/Player:Health"}]}]},
  {"name": "Player", "components": [
    {"type": "Health", "maxHealth": 100, "currentHealth": 100},
    {"type": "Rigidbody", "isKinematic": true},
    {"type": "Collider", "size": [0.8, 1.8, 0.8]},
    {"type": "Shooter", "hitMarker": "/Hud/HitMarker:HitMarker"}]},
  {"name": "Guns", "children": [
    {"name": "Pistol", "position": [0, 0, -3], "components": [
      {"type": "Weapon", "damage": 25, "fireRate": 2, "range": 20},
      {"type": "Collider", "isTrigger": true}]},
    {"name": "Rifle", "position": [3, 0, -3], "components": [
      {"type": "Weapon", "damage": 20, "fireRate": 6, "range": 35},
      {"type": "Collider", "isTrigger": true}]}]},
  {"name": "Enemies", "children": ENEMIES},
  {"name": "Walls", "children": WALLS}
])";

class FightTest : public ::testing::Test {
  protected:
    RunState run;
    void SetUp() override {
        run.log.Clear();
        run.random.Seed(7);
    }

    // Builds the field with `enemies` and `walls` (JSON lists of objects) under /Enemies
    // and /Walls, and steps it once so the walls stand in the physics world.
    void Field(const std::string& enemies, const std::string& walls = "[]") {
        std::string objects = kField;
        objects.replace(objects.find("ENEMIES"), 7, enemies);
        objects.replace(objects.find("WALLS"), 5, walls);
        ParseResult parsed = ParseText(R"({"scene": "Fight", "objects": )" + objects + "}",
                                       "fight.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
        std::vector<std::string> errors = engine.Build(*parsed.blueprint, nullptr, true);
        ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        player = engine.FindPath("/Player");
        shooter = player->GetComponent<Shooter>();
        Frames(1);
    }
    // An enemy at x, z that calls the counter when it dies and fights the player.
    static std::string Enemy(const char* name, float x, float z, const std::string& tuning = "") {
        return std::string(R"({"name": ")") + name + R"(", "tag": "Enemy", "position": [)" +
               std::to_string(x) + ", 0, " + std::to_string(z) + R"(], "components": [
                 {"type": "Health", "maxHealth": 100, "currentHealth": 100,
                  "onDeath": [{"target": "/Counter:DeathTally", "call": "Count"}]},
                 {"type": "EnemyAI")" +
               (tuning.find("\"target\"") == std::string::npos ? R"(, "target": "/Player")" : "") +
               (tuning.empty() ? "" : ", " + tuning) + "}]}";
    }
    // A fixed solid box at x, z of the given edges; `rigid` puts it on a kinematic body.
    static std::string Box(const char* name, float x, float z, Vec3 size, bool rigid = false) {
        auto n = [](float v) { return std::to_string(v); };
        return std::string(R"({"name": ")") + name + R"(", "position": [)" + n(x) + ", 0, " + n(z) +
               R"(], "components": [)" +
               (rigid ? R"({"type": "Rigidbody", "isKinematic": true}, )" : "") +
               R"({"type": "Collider", "size": [)" + n(size.x) + ", " + n(size.y) + ", " +
               n(size.z) + "]}]}";
    }
    template <class T>
    T* Get(const std::string& path) {
        GameObject* object = engine.FindPath(path);
        EXPECT_NE(object, nullptr) << path;
        return object ? object->GetComponent<T>() : nullptr;
    }
    void PickUp(const char* gun) {
        Get<Weapon>(std::string("/Guns/") + gun)->OnTriggerEnter(*player->GetComponent<Collider>());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }

    Engine engine{EngineSettings{"/nonexistent", &run}};
    GameObject* player = nullptr;
    Shooter* shooter = nullptr;
};

TEST_F(FightTest, HealthDiesOnceAndStaysDead) {
    ASSERT_NO_FATAL_FAILURE(Field("[" + Enemy("Thug", 0, 100) + "]"));
    auto* health = Get<Health>("/Enemies/Thug");
    auto* counter = Get<DeathTally>("/Counter");
    const FieldInfo* dead = Health::StaticType().FindField("dead");
    ASSERT_TRUE(dead && !dead->load) << "dead is read-only";

    health->TakeDamage(-5);
    health->TakeDamage(0);
    EXPECT_FLOAT_EQ(health->currentHealth, 100) << "no healing or empty hits through damage";
    health->TakeDamage(60);
    EXPECT_FLOAT_EQ(health->currentHealth, 40);
    EXPECT_FALSE(dead->read(health).boolean);
    EXPECT_EQ(counter->deaths, 0);
    health->TakeDamage(500);
    EXPECT_FLOAT_EQ(health->currentHealth, 0) << "health stops at 0";
    EXPECT_TRUE(dead->read(health).boolean);
    EXPECT_EQ(counter->deaths, 1) << "the death event fired";

    health->currentHealth = health->maxHealth;  // a refill after the death
    health->TakeDamage(200);
    health->Kill();
    EXPECT_EQ(counter->deaths, 1) << "no second death event";
    EXPECT_TRUE(health->IsDead()) << "a refill does not bring the dead back";

    // A health that starts empty still dies once when killed.
    auto* player = this->player->GetComponent<Health>();
    player->currentHealth = 0;
    player->Kill();
    EXPECT_TRUE(player->IsDead());
}

TEST_F(FightTest, APistolKillsAnEnemyInFourShotsAndTheDeathFiresOnce) {
    ASSERT_NO_FATAL_FAILURE(Field("[" + Enemy("Thug", 0, 10, R"("fireRate": 0)") + "]"));
    auto* health = Get<Health>("/Enemies/Thug");
    auto* marker = Get<HitMarker>("/Hud/HitMarker");
    auto* counter = Get<DeathTally>("/Counter");
    PickUp("Pistol");
    EXPECT_EQ(shooter->gun().name, "Pistol");
    EXPECT_FALSE(engine.FindPath("/Guns/Pistol")->activeSelf()) << "the gun left the ground";
    EXPECT_FALSE(marker->showing());
    EXPECT_FALSE(marker->GetComponent<Image>()->enabled()) << "the mark is hidden until a hit";

    shooter->HoldTrigger(true);
    Frames(1);
    EXPECT_EQ(shooter->shots(), 1) << "the first shot leaves at once";
    EXPECT_FLOAT_EQ(health->currentHealth, 75);
    EXPECT_TRUE(marker->showing());
    EXPECT_TRUE(marker->GetComponent<Image>()->enabled()) << "the hit shows";
    Frames(15);
    EXPECT_FALSE(marker->GetComponent<Image>()->enabled()) << "and fades within its flash";

    // Two shots a second: the fourth, 1.5 s after the first, kills.
    Frames(74);
    EXPECT_EQ(shooter->shots(), 3);
    EXPECT_FALSE(health->IsDead());
    Frames(1);
    EXPECT_EQ(shooter->shots(), 4);
    EXPECT_TRUE(health->IsDead());
    EXPECT_EQ(counter->deaths, 1);

    Frames(120);
    EXPECT_EQ(counter->deaths, 1) << "the dead are not shot again, nor die again";
    EXPECT_EQ(shooter->hits(), 4) << "shots into nothing hit nothing";
    EXPECT_EQ(Get<EnemyAI>("/Enemies/Thug")->state(), EnemyAI::State::Dead);
}

TEST_F(FightTest, TheRifleFiresFasterWithLessDamageAndReachesFarther) {
    ASSERT_NO_FATAL_FAILURE(Field("[" + Enemy("Far", 0, 30, R"("fireRate": 0)") + "]"));
    auto* health = Get<Health>("/Enemies/Far");
    PickUp("Pistol");
    shooter->HoldTrigger(true);
    Frames(60);
    EXPECT_EQ(shooter->shots(), 2);
    EXPECT_FLOAT_EQ(health->currentHealth, 100) << "30 m is beyond the pistol";

    PickUp("Rifle");
    EXPECT_EQ(shooter->gun().name, "Rifle") << "the last gun picked up is in hand";
    Frames(60);
    EXPECT_EQ(shooter->shots(), 2 + 6) << "six shots a second";
    EXPECT_EQ(shooter->hits(), 5) << "the fifth hit of 20 killed; the sixth found no one";
    EXPECT_TRUE(health->IsDead());
}

TEST_F(FightTest, TheAimTakesTheNearestLivingEnemyInFrontWithinRange) {
    const char* kStill = R"("fireRate": 0, "moveSpeed": 0)";
    ASSERT_NO_FATAL_FAILURE(
        Field("[" + Enemy("Behind", 0, -4, kStill) + ", " + Enemy("Aside", 10, 1, kStill) + ", " +
              Enemy("Near", 4, 8, kStill) + ", " + Enemy("Ahead", 0, 12, kStill) + "]"));
    EXPECT_EQ(shooter->AimedEnemy(), nullptr) << "no gun, no aim";
    shooter->HoldTrigger(true);
    Frames(10);
    EXPECT_EQ(shooter->shots(), 0) << "no gun, no shot";

    PickUp("Rifle");
    auto aimed = [&] {
        EnemyAI* enemy = shooter->AimedEnemy();
        return enemy ? enemy->gameObject()->name() : std::string("none");
    };
    EXPECT_EQ(aimed(), "Near") << "the one behind is nearer but out of sight of the aim";
    Frames(41);  // five shots of the rifle
    EXPECT_TRUE(Get<Health>("/Enemies/Near")->IsDead());
    EXPECT_FLOAT_EQ(Get<Health>("/Enemies/Behind")->currentHealth, 100);
    const Vec3 facing = player->rotation().Rotate({0, 0, 1});
    EXPECT_NEAR(std::atan2(facing.x, facing.z), std::atan2(4.0f, 8.0f), 1e-3)
        << "the character turned to its target";
    shooter->HoldTrigger(false);
    player->SetRotation(Quat{});
    EXPECT_EQ(aimed(), "Ahead") << "the dead are passed over";
    shooter->HoldTrigger(true);
    Frames(60);
    EXPECT_TRUE(Get<Health>("/Enemies/Ahead")->IsDead());
    player->SetRotation(Quat{});
    EXPECT_EQ(aimed(), "none") << "the one at the side lies beyond 60 degrees";
    player->SetRotation(Quat::AxisAngle({0, 1, 0}, 180));
    EXPECT_EQ(aimed(), "Behind") << "turning round brings it in front";
}

TEST_F(FightTest, AnEnemyOutOfSightStaysIdleAndOneInSightClosesInAndShoots) {
    ASSERT_NO_FATAL_FAILURE(Field(
        "[" + Enemy("Far", 0, 40, R"("earshot": 10)") + ", " +
        Enemy("Close", 20, 0, R"("sightRange": 22, "stopDistance": 7, "moveSpeed": 3)") + "]"));
    GameObject* far = engine.FindPath("/Enemies/Far");
    GameObject* close = engine.FindPath("/Enemies/Close");
    auto* farAI = far->GetComponent<EnemyAI>();
    auto* closeAI = close->GetComponent<EnemyAI>();
    auto* health = player->GetComponent<Health>();
    Frames(60 * 20);
    EXPECT_EQ(farAI->state(), EnemyAI::State::Idle);
    EXPECT_EQ(far->position(), (Vec3{0, 0, 40})) << "40 m is out of sight: it stands";
    EXPECT_EQ(closeAI->state(), EnemyAI::State::Shooting);
    EXPECT_NEAR(close->position().x, 7, 1e-3) << "it closed in to its stop distance";
    EXPECT_LT(health->currentHealth, 100) << "and shot";

    // The player walks towards the far one: it notices and comes on.
    health->currentHealth = 1000;
    player->SetPosition({0, 0, 20});
    Frames(1);
    EXPECT_NE(farAI->state(), EnemyAI::State::Idle);
    Frames(60);
    EXPECT_LT(far->position().z, 40);
}

TEST_F(FightTest, AWallHidesThePlayerFromAnEnemyAndTheEnemyFromTheAim) {
    // The wall stands between the player and the nearest enemy; a car, lower than the eyes,
    // between him and another; the third is in the open. Only the hidden one would hit.
    const char* kStill = R"("moveSpeed": 0, "fireRate": 0)";
    ASSERT_NO_FATAL_FAILURE(Field(
        "[" + Enemy("Hidden", 0, 10, R"("moveSpeed": 0, "fireRate": 2, "accuracy": 1)") + ", " +
            Enemy("OverCar", -10, 10, kStill) + ", " + Enemy("Open", 12, 10, kStill) + "]",
        "[" + Box("Wall", 0, 5, {6, 4, 1}) + ", " + Box("Car", -5, 5, {2, 1.5f, 4.5f}, true) +
            "]"));
    // A shape taller than the eyes round one end of a line is that one's own: it hides nothing.
    engine.FindPath("/Enemies/Open")->AddComponent<Collider>()->size = {1, 3, 1};
    auto* health = player->GetComponent<Health>();
    Frames(120);
    EXPECT_EQ(Get<EnemyAI>("/Enemies/Hidden")->state(), EnemyAI::State::Idle);
    EXPECT_NE(Get<EnemyAI>("/Enemies/OverCar")->state(), EnemyAI::State::Idle);
    EXPECT_NE(Get<EnemyAI>("/Enemies/Open")->state(), EnemyAI::State::Idle);
    EXPECT_FLOAT_EQ(health->currentHealth, 100) << "no shot through the wall";

    PickUp("Rifle");
    ASSERT_NE(shooter->AimedEnemy(), nullptr);
    EXPECT_EQ(shooter->AimedEnemy()->gameObject()->name(), "OverCar")
        << "the nearest in front is behind the wall; the one over the car is next";
    shooter->HoldTrigger(true);
    Frames(60);
    EXPECT_TRUE(Get<Health>("/Enemies/OverCar")->IsDead());
    player->SetRotation(Quat{});
    Frames(60);
    EXPECT_TRUE(Get<Health>("/Enemies/Open")->IsDead());
    EXPECT_FLOAT_EQ(Get<Health>("/Enemies/Hidden")->currentHealth, 100);
    player->SetRotation(Quat{});
    EXPECT_EQ(shooter->AimedEnemy(), nullptr) << "none left in sight";
    shooter->HoldTrigger(false);

    // Without the wall it sees him and shoots, and the aim finds it.
    engine.FindPath("/Walls/Wall")->SetActive(false);
    Frames(90);
    EXPECT_EQ(Get<EnemyAI>("/Enemies/Hidden")->state(), EnemyAI::State::Shooting);
    EXPECT_LT(health->currentHealth, 100);
    EXPECT_EQ(shooter->AimedEnemy(), Get<EnemyAI>("/Enemies/Hidden"));
}

TEST_F(FightTest, AnEnemyThatLosesSightGoesWhereItLastSawThePlayerThenStands) {
    // The counter here counts the enemy's shouts when it spots the player.
    const std::string hunter = Enemy("Hunter", 0, 15, R"("target": "/Player", "accuracy": 1,
        "onSpotted": [{"target": "/Counter:DeathTally", "call": "Count"}])");
    ASSERT_NO_FATAL_FAILURE(Field("[" + hunter + "]", "[" + Box("Long", 10, 0, {1, 4, 60}) + "]"));
    GameObject* self = engine.FindPath("/Enemies/Hunter");
    auto* ai = self->GetComponent<EnemyAI>();
    auto* health = player->GetComponent<Health>();
    auto* shouts = Get<DeathTally>("/Counter");
    Frames(60 * 5);
    EXPECT_EQ(ai->state(), EnemyAI::State::Shooting);
    EXPECT_NEAR(self->position().z, 7, 1e-3);
    EXPECT_LT(health->currentHealth, 100);

    // The player steps behind the wall: it walks to where he stood, sees no one, stands.
    player->SetPosition({20, 0, 0});
    const float hurt = health->currentHealth;
    Frames(2);
    EXPECT_EQ(ai->state(), EnemyAI::State::Searching);
    Frames(60 * 4);
    EXPECT_EQ(ai->state(), EnemyAI::State::Idle);
    EXPECT_LE(std::hypot(self->position().x, self->position().z), 0.5f);
    EXPECT_FLOAT_EQ(health->currentHealth, hurt) << "no shots while hidden";

    // He comes out in front of it: it is after him again, with no second shout.
    player->SetPosition({0, 0, -10});
    Frames(2);
    EXPECT_NE(ai->state(), EnemyAI::State::Idle);
    EXPECT_EQ(shouts->deaths, 1);
}

TEST_F(FightTest, TheBotWalksOutFromBehindAWallToShootAHiddenEnemy) {
    ASSERT_NO_FATAL_FAILURE(Field("[" + Enemy("Hidden", 0, 14, R"("moveSpeed": 0)") + "]",
                                  "[" + Box("Wall", 0, 5, {8, 4, 1}) + "]"));
    // The player on his own legs, seen from a fixed view, with the on-foot stick on screen
    // and a pistol in hand.
    player->GetComponent<Rigidbody>()->isKinematic = false;
    player->AddComponent<CharacterMovement>()->view = engine.FindPath("/Walls");
    engine.FindPath("/Hud")->AddComponent<OnFootControls>();
    PickUp("Pistol");
    Autopilot bot;
    auto* enemy = Get<Health>("/Enemies/Hidden");
    for (int i = 0; i < 60 * 20 && !enemy->IsDead(); ++i) {
        bot.Play(engine, kFrame);
        engine.Step(kFrame);
    }
    bot.LetGo();
    EXPECT_TRUE(enemy->IsDead()) << "at " << player->position().x << ", " << player->position().z;
    EXPECT_FALSE(player->GetComponent<Health>()->IsDead());
}

TEST_F(FightTest, TheHealthBarFillsToTheShareOfHealthLeft) {
    ASSERT_NO_FATAL_FAILURE(Field("[]"));
    auto* health = player->GetComponent<Health>();
    auto* bar = Get<Image>("/Hud/HealthBar");
    EXPECT_FLOAT_EQ(bar->fillAmount, 1);
    health->TakeDamage(30);
    Frames(1);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.7f);
    health->maxHealth = 200;
    Frames(1);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.35f);
    health->Kill();
    Frames(1);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0);
}

TEST_F(FightTest, EnemiesShootAtTheirRateAndAccuracyAndStopWhenTheirTargetIsDead) {
    struct Case {
        const char* name;
        float accuracy;
        float minHits, maxHits;  // of 20 shots
    } cases[] = {{"Sure", 1, 20, 20}, {"Blind", 0, 0, 0}, {"Fair", 0.5f, 5, 15}};
    // Each gunman far from the others, with a target of its own 10 m away.
    std::string enemies = "[";
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        const float x = 200.0f * (i + 1);
        enemies += std::string(i ? ", " : "") + R"({"name": "Target)" + c.name +
                   R"(", "position": [)" + std::to_string(x) + R"(, 0, 10], "components": [
                     {"type": "Health", "maxHealth": 1000, "currentHealth": 1000}]}, )" +
                   Enemy(c.name, x, 0,
                         std::string(R"("fireRate": 2, "damage": 1, "target": "/Enemies/Target)") +
                             c.name + R"(", "accuracy": )" + std::to_string(c.accuracy));
    }
    ASSERT_NO_FATAL_FAILURE(Field(enemies + "]"));
    // The surprise of the first sight (1.5 s), then two shots a second: 20 shots by 11.4 s.
    Frames(684);
    for (const Case& c : cases) {
        const float hits =
            1000 - Get<Health>(std::string("/Enemies/Target") + c.name)->currentHealth;
        EXPECT_GE(hits, c.minHits) << c.name;
        EXPECT_LE(hits, c.maxHits) << c.name;
    }
    EXPECT_FLOAT_EQ(player->GetComponent<Health>()->currentHealth, 100)
        << "none aimed at the player";

    auto* sure = Get<Health>("/Enemies/TargetSure");
    sure->TakeDamage(sure->currentHealth - 1);
    Frames(60);
    EXPECT_TRUE(sure->IsDead());
    EXPECT_EQ(Get<EnemyAI>("/Enemies/Sure")->state(), EnemyAI::State::Idle)
        << "with its target dead it stands down";
}

// A player who walks up to a group: each gunman, sure of every shot, takes a moment on first
// seeing the player, and then only two of them fire at a time, so the player loses health
// at two gunmen's rate, not five. A gunman after another target fires as it likes.
TEST_F(FightTest, AGroupTakesAMomentToReactAndThenFiresTwoAtATime) {
    const char* kSure = R"("fireRate": 2, "accuracy": 1, "damage": 1, "moveSpeed": 0)";
    std::string enemies = "[";
    for (int i = 0; i < 5; ++i) {
        const std::string name = "Gunman" + std::to_string(i);
        enemies += Enemy(name.c_str(), -4.0f + 2 * i, 10, kSure) + ", ";
    }
    enemies += R"({"name": "Bystander", "position": [0, 0, 30], "components": [
                   {"type": "Health", "maxHealth": 1000, "currentHealth": 1000}]}, )" +
               Enemy("Other", 0, 24,
                     std::string(kSure) + R"(, "target": "/Enemies/Bystander", "sightRange": 10)");
    ASSERT_NO_FATAL_FAILURE(Field(enemies + "]"));
    Health& health = *player->GetComponent<Health>();
    Health& bystander = *Get<Health>("/Enemies/Bystander");

    Frames(84);  // 1.4 s: all five have seen the player and none has fired yet
    EXPECT_FLOAT_EQ(health.currentHealth, 100) << "a moment to react on first sight";
    Frames(36);  // 2.0 s: the first shots are out
    EXPECT_LT(health.currentHealth, 100);

    const float before = health.currentHealth, bystanderBefore = bystander.currentHealth;
    Frames(600);  // 10 s more: two gunmen at two shots a second hit 40 times
    EXPECT_NEAR(before - health.currentHealth, 40, 2) << "two fire at a time";
    EXPECT_NEAR(bystanderBefore - bystander.currentHealth, 20, 1)
        << "a gunman after another target is not held back by the group";
}

// A building stands between the player and an enemy far behind it; a shot brings the
// enemy round the building by a way near the grid's shortest, never through it.
TEST_F(FightTest, AnEnemyWhoHearsAShotComesRoundABuildingByAShortWay) {
    ASSERT_NO_FATAL_FAILURE(Field("[" + Enemy("Behind", 0, 45, R"("moveSpeed": 4)") + "]",
                                  "[" + Box("Block", 0, 22, {40, 15, 12}) + "]"));
    GameObject* enemy = engine.FindPath("/Enemies/Behind");
    auto* ai = enemy->GetComponent<EnemyAI>();
    const float shortest = engine.GetSystem<NavGrid>().GridDistance(enemy->position(), {});
    ASSERT_GT(shortest, 50) << "the grid goes round the building";
    Frames(60);
    EXPECT_EQ(ai->state(), EnemyAI::State::Idle) << "hidden and beyond sight, it stands";

    PickUp("Pistol");
    shooter->HoldTrigger(true);
    Frames(1);
    shooter->HoldTrigger(false);
    int frames = 0;
    for (; frames < 60 * 40 && ai->state() != EnemyAI::State::Shooting; ++frames) {
        Frames(1);
        const Vec3 at = enemy->position();
        ASSERT_FALSE(std::fabs(at.x) < 20 && std::fabs(at.z - 22) < 6)
            << "inside the building at " << at.x << ", " << at.z;
        ASSERT_NE(ai->state(), EnemyAI::State::Idle) << "it gave up after " << frames << " frames";
    }
    EXPECT_EQ(ai->state(), EnemyAI::State::Shooting) << "it came round to shoot";
    EXPECT_LE(ai->walked(), 1.5f * shortest) << "by a way near the shortest";
}

// A fallen ally, or a shot, brings the enemies within earshot, and only them.
TEST_F(FightTest, AFallenAllyOrAShotBringsTheEnemiesWithinEarshot) {
    // The ally stands in sight, holding its fire; the others are out of sight. "Fall" is
    // 45 m from the ally and hears it fall; "Shot" is 62 m from the ally but 50 m from the
    // player; "Deaf" is 80 m from both.
    ASSERT_NO_FATAL_FAILURE(Field("[" + Enemy("Ally", 0, 12, R"("fireRate": 0)") + ", " +
                                  Enemy("Fall", 45, 12) + ", " + Enemy("Shot", 0, -50) + ", " +
                                  Enemy("Deaf", -80, 0) + "]"));
    auto state = [&](const char* name) {
        return Get<EnemyAI>(std::string("/Enemies/") + name)->state();
    };
    Frames(30);
    for (const char* name : {"Fall", "Shot", "Deaf"}) EXPECT_EQ(state(name), EnemyAI::State::Idle);

    Get<Health>("/Enemies/Ally")->TakeDamage(1000);
    Frames(2);
    EXPECT_EQ(state("Fall"), EnemyAI::State::Searching) << "it heard its ally fall";
    EXPECT_EQ(state("Shot"), EnemyAI::State::Idle) << "too far from the fall";

    PickUp("Pistol");
    shooter->HoldTrigger(true);
    Frames(1);
    shooter->HoldTrigger(false);
    Frames(2);
    EXPECT_EQ(state("Shot"), EnemyAI::State::Searching) << "it heard the shot";
    Frames(60 * 12);
    EXPECT_EQ(state("Deaf"), EnemyAI::State::Idle) << "too far off to hear any of it";
    EXPECT_EQ(state("Fall"), EnemyAI::State::Shooting) << "it came on and fights";
    EXPECT_EQ(state("Shot"), EnemyAI::State::Shooting);
}

// Hurt next to a container, an enemy steps behind it, out of the player's sight, then
// leans out and shoots.
TEST_F(FightTest, AnEnemyHurtNearCoverTakesItAndLeansOutToShoot) {
    ASSERT_NO_FATAL_FAILURE(
        Field("[" + Enemy("Gunman", 0, 14, R"("stopDistance": 14, "accuracy": 1, "fireRate": 2)") +
                  "]",
              "[" + Box("Container", 4, 11, {2.5f, 2.6f, 6}) + "]"));
    GameObject* enemy = engine.FindPath("/Enemies/Gunman");
    auto* ai = enemy->GetComponent<EnemyAI>();
    auto* health = player->GetComponent<Health>();
    PhysicsWorld& world = engine.GetSystem<PhysicsWorld>();
    Frames(60 * 2);
    ASSERT_EQ(ai->state(), EnemyAI::State::Shooting) << "in the open, it fights";
    health->currentHealth = 1000;

    Get<Health>("/Enemies/Gunman")->TakeDamage(30);
    bool hid = false, shotAfterHiding = false;
    float healthWhenHidden = 0;
    for (int frame = 0; frame < 60 * 10 && !shotAfterHiding; ++frame) {
        Frames(1);
        if (!hid && ai->state() == EnemyAI::State::Cover &&
            !ClearLine(world, enemy->position(), player->position())) {
            hid = true;
            healthWhenHidden = health->currentHealth;
        }
        shotAfterHiding = hid && health->currentHealth < healthWhenHidden;
    }
    EXPECT_TRUE(hid) << "it went where the player cannot see it";
    EXPECT_LT(ground::Distance(enemy->position(), {4, 0, 11}), 6) << "behind the container";
    EXPECT_TRUE(shotAfterHiding) << "and leaned out to shoot";
}

}  // namespace
}  // namespace mobtown
