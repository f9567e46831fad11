#pragma once
// The flying character's run, from launch to rest: the launch, dives, ground
// bounces, the props met on the way and the combo, the road segments, the
// camera and backdrop rig, and the end of the run. One per scene, on the
// object tagged "Player".

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/core/scene.h"
#include "engine/core/tween.h"
#include "engine/core/ui.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigid_body.h"

namespace sf::game {

class CharacterData;
class ProgressBar;

// Units: metres, seconds, degrees; forces in newtons, each applied for one
// physics step (ForceKind::Force) to the character's 1 kg body. Fields "set
// at the first frame" are found by the component; the rest come from the
// scene file.
class PlayerController final : public Component {
 public:
  // Nothing of the course lies this far under the sea (its solid ground
  // reaches 10 m down): a character below it has left the world, and its run
  // ends as a run that stopped does.
  static constexpr float kWorldFloorY = -50.0f;

  Ref<RigidBody> rb;                       // the character's body; set at the first frame
  std::int32_t flyRatio = 0;               // multiplies firstFlyForce at the launch
  Vec3 firstFlyForce{};                    // launch force before flyRatio, N
  float firstRiseTime = 0.0f;              // the launch rise, s: sky, camera and backdrop follow it
  std::int32_t minDistanceDifference = 0;  // kept for the scene file; unused
  bool isFirestFlying = true;              // from the launch until the first pad
  bool canDive = false;                    // a tap dives; set by a bounce or a pad
  bool isDiving = false;                   // from a dive until the next contact
  float diveForce = 0.0f;                  // vertical force of a dive, N (negative: down)
  float groundReboundForece = 0.0f;        // upward force of the next bounce, N; x 0.8 per bounce
  Ref<VirtualCamera> firstFlyCam;          // the launch camera
  Ref<VirtualCamera> followCam;            // the flight camera, live from 2 x firstRiseTime
  Ref<GameObject> camFollowPoint;          // kept at the man's X, camHeight up
  Ref<GameObject> deadCamFollowPoint;      // kept for the scene file; unused
  // The launch camera whose follow-offset stage is animated (its
  // followStage()); a weak handle so that a removed camera is never reached.
  Ref<VirtualCamera> camTransposer;
  float horizontalSpeed = 0.0f;      // forward speed, m/s: 0.1 s after the launch, at each bounce
  Vec3 endRotation{};                // Euler angles at the last contact, degrees
  Ref<GameObject> fakeBackground;    // the launch backdrop, kept 15 m ahead
  Ref<Material> nowSkyboxMat;        // the sky in use; set at the first frame and road changes
  RefList<Material> skyboxMat;       // the sky of road level 1, 2, ...
  Ref<SpriteRenderer> starSprite;    // faded in and out over the launch rise
  float camHeight = 0.0f;            // height of camFollowPoint, m
  Ref<GameObject> particle;          // cloned at a pad, a strike or a break
  Ref<GameObject> groundParticle;    // cloned at a ground bounce
  Curve easeCurveIn;                 // kept for the scene file; unused
  Curve easeCurveOut;                // kept for the scene file; unused
  Ref<GameObject> head;              // kept for the scene file; unused
  Ref<GameObject> trail;             // kept for the scene file; unused
  Vec3 oldPos{};                     // position at the first frame, m
  Vec3 nowPos{};                     // kept for the scene file; unused
  Vec3 direction{};                  // kept for the scene file; unused
  Ref<GameObject> mainCanvas;        // tagged "MainCanvas"; set at the first frame
  bool canTouchGround = true;        // false for 0.02 s after a bounce
  Ref<GameObject> resultPanel;       // shown 3 s after the run ends
  Ref<Text> resultMoneyText;         // the run's money on the result panel
  bool isStartFly = false;           // armed after the launch: a stop then ends the run
  Ref<GameObject> runwayAsset;       // road templates of the current level
  Ref<GameObject> runwayParent;      // where segments are laid, 100 m apart
  Ref<GameObject> combo;             // the combo label, from the second pad in a row
  Ref<Text> comboText;               // its text; set at the first frame
  std::int32_t comboNum = 0;         // pads in a row without a bounce or a strike
  Ref<ProgressBar> progressBar;      // the distance bar: run distance, road level
  Ref<GameObject> whiteBG;           // the white flash cloned at a road change
  bool canChangeRoad = true;         // the next road end may change the level
  Ref<GameObject> roadNow;           // the segment whose trigger was met last
  Ref<GameObject> firstFlySmoke;     // the launch smoke, until 2 x firstRiseTime
  Ref<GameObject> lineRender;        // the trail, shown once the launch is over
  Ref<CharacterData> characterData;  // launch height and the run's payout
  bool isPlayerDead = false;         // the run ended on a prop
  Ref<Ragdoll> womanPuppet;          // the pair's two rag-dolls
  Ref<Ragdoll> manPuppet;
  Ref<VirtualCamera> deadGroupCam;  // kept for the scene file; unused
  Ref<GameObject> manRoot;          // the man's root, followed by camFollowPoint
  Ref<GameObject> spray;            // cloned where the pair meets the sea
  Ref<GameObject> pen;              // the spring pen, broken or dropped at the end
  Vec3 camFollowPos{};              // position at the first frame, m
  std::int32_t touchTimes = 0;      // pads in the current chain (camera widening)
  bool canChangeCamField = true;    // the pad chain may widen the camera again
  bool canRebound = true;           // pads take effect; off for 0.5 s after one
  bool canStrike = true;            // strike props take effect; off for 0.5 s after one

  PlayerController() { propsMet_.reserve(kPropKinds); }

  // --- Engine hooks ---
  void fields(FieldVisitor& v) override;
  void methods(MethodVisitor& m) override;
  // The run's state for the driver's dump.
  void dumpState(nlohmann::json& out) const override;
  void onFirstFrame() override;
  void onFrame() override;
  void onContact(GameObject& other) override;
  void onTrigger(Component& otherCollider) override;
  void onDestroy() override;

  // --- Operations ---
  // The launch, called by the timing meter at the end of its wind-up.
  void FirstFly();
  // Schedules the in-flight pitch sequence 0.02 s from now.
  void FlyRoatate();
  // Waits `duration` seconds of scaled time, then runs `action` once if set.
  Routine WaitForSeconds(float duration, RoutineAction action);
  void ChangeSkyboxRotation();
  void ChangeRoad(std::int32_t level);
  void ChangeCamFollowOffset(float value, float time);
  void ChangeFollowCamField(float value, float time);
  void TestDebug(const std::string& log);
  void TouchGround();
  void ChangeSkybox(Material* newSkybox);
  void Dead();
  void ShowDeadPanel();
  Routine MoveFakeBackground();
  Routine IECamFollowPoint();

  // The money of a run of `length` metres: 0.99 coins per metre, the
  // single-precision product truncated toward zero, saturated to 32 bits.
  static std::int32_t MoneyForLength(float length);
  // The road-end window that holds the distance `d`: 0..3, or -1 for none.
  static int RoadEndWindow(float d);
  // The props that acted on the character in this run, by kind (the prop
  // object's name), in the order first met.
  const std::vector<std::pair<std::string, int>>& propsMet() const { return propsMet_; }
  // Counts a prop met, by the prop object's name (a booster counts its own).
  void CountProp(const GameObject* prop);

 private:
  // Starts WaitForSeconds on this component.
  void Schedule(float duration, RoutineAction action);
  // The laying of the next road segment, removing child `removeIndex` of
  // runwayParent afterwards.
  void LayNextSegment(std::size_t removeIndex);
  void FlightPitchStep();
  // Tween the sky material's exposure, and the stars' alpha, between two values.
  Tween& TweenField(float PlayerController::*field, float from, float to, float duration);
  void FadeSky(float from, float to, float duration);
  void FadeStars(float from, float to, float duration);
  void OnRebound(GameObject& trigger, GameObject* prop);
  void OnStrike(GameObject& trigger, GameObject* prop);
  void OnBreak(GameObject& trigger, GameObject* prop);
  void OnRoadTrigger(GameObject* prop);
  void OnRoadEnd();
  void OnSea();
  void OnSoft(GameObject* prop);
  void ScalePunch(GameObject* prop, Vec3 factors);
  void ChildPop(GameObject* prop);
  GameObject* CharacterParent() const;
  GameObject* Clone(const Ref<GameObject>& original, Vec3 position, Quat rotation);
  void MissingReference(const char* what);

  TweenId fieldOfViewTween_ = TweenId::None;
  float skyExposure_ = 1.6f;  // the sky's exposure while the launch tweens it
  float starAlpha_ = 0.0f;    // the stars' alpha (0 to 255) while the launch tweens it
  // Road ends whose change already happened in this run, by window, and the
  // window of the last change (-1: none yet).
  std::array<bool, 4> roadWindowChanged_{};
  int lastRoadWindow_ = -1;
  static constexpr std::size_t kPropKinds = 16;  // kinds counted at most
  std::vector<std::pair<std::string, int>> propsMet_;
  // Missing references already reported once.
  std::vector<std::string> reportedMissing_;
};

}  // namespace sf::game
