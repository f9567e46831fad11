#pragma once
// The flying character's run, from launch to rest: the launch, dives, ground
// bounces, the props met on the way and the combo, the road segments, the
// camera and backdrop rig, and the end of the run. One per scene, on the
// object tagged "Player".

#include <array>
#include <cstdint>
#include <functional>
#include <string>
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

class PlayerController final : public Component {
 public:
  Ref<RigidBody> rb;
  std::int32_t flyRatio = 0;
  Vec3 firstFlyForce{};
  float firstRiseTime = 0.0f;
  std::int32_t minDistanceDifference = 0;
  bool isFirestFlying = true;
  bool canDive = false;
  bool isDiving = false;
  float diveForce = 0.0f;
  float groundReboundForece = 0.0f;
  Ref<VirtualCamera> firstFlyCam;
  Ref<VirtualCamera> followCam;
  Ref<GameObject> camFollowPoint;
  Ref<GameObject> deadCamFollowPoint;
  // The launch camera whose follow-offset stage is animated (its
  // followStage()); a weak handle so that a removed camera is never reached.
  Ref<VirtualCamera> camTransposer;
  float horizontalSpeed = 0.0f;
  Vec3 endRotation{};
  Ref<GameObject> fakeBackground;
  Ref<Material> nowSkyboxMat;
  RefList<Material> skyboxMat;
  Ref<SpriteRenderer> starSprite;
  float camHeight = 0.0f;
  Ref<GameObject> particle;
  Ref<GameObject> groundParticle;
  Curve easeCurveIn;
  Curve easeCurveOut;
  Ref<GameObject> head;
  Ref<GameObject> trail;
  Vec3 oldPos{};
  Vec3 nowPos{};
  Vec3 direction{};
  Ref<GameObject> mainCanvas;
  bool canTouchGround = true;
  Ref<GameObject> resultPanel;
  Ref<Text> resultMoneyText;
  bool isStartFly = false;
  Ref<GameObject> runwayAsset;
  Ref<GameObject> runwayParent;
  Ref<GameObject> combo;
  Ref<Text> comboText;
  std::int32_t comboNum = 0;
  Ref<ProgressBar> progressBar;
  Ref<GameObject> whiteBG;
  bool canChangeRoad = true;
  Ref<GameObject> roadNow;
  Ref<GameObject> firstFlySmoke;
  Ref<GameObject> lineRender;
  Ref<CharacterData> characterData;
  bool isPlayerDead = false;
  Ref<Ragdoll> womanPuppet;
  Ref<Ragdoll> manPuppet;
  Ref<VirtualCamera> deadGroupCam;
  Ref<GameObject> manRoot;
  Ref<GameObject> spray;
  Ref<GameObject> pen;
  Vec3 camFollowPos{};
  std::int32_t touchTimes = 0;
  bool canChangeCamField = true;
  bool canRebound = true;
  bool canStrike = true;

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
  Routine WaitForSeconds(float duration, std::function<void()> action);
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

 private:
  // Starts WaitForSeconds on this component.
  void Schedule(float duration, std::function<void()> action);
  // The laying of the next road segment, removing child `removeIndex` of
  // runwayParent afterwards.
  void LayNextSegment(std::size_t removeIndex);
  void FlightPitchStep();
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
  // Road ends whose change already happened in this run, by window, and the
  // window of the last change (-1: none yet).
  std::array<bool, 4> roadWindowChanged_{};
  int lastRoadWindow_ = -1;
  // Missing references already reported once.
  std::vector<std::string> reportedMissing_;
};

}  // namespace sf::game
