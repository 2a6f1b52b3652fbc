#pragma once
// A character walked over the navigation surface by the scene's NavCrowd. Paths are planned
// by the crowd over the following steps, so a new destination is pending first; the status
// of the last finished path stays readable meanwhile. A dynamic rigid body on the object is
// walked by velocity (it can still be knocked about); otherwise the transform is moved.
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace stomp {

class NavCrowd;
class Rigidbody;

enum class PathStatus { Complete, Partial, Invalid };

class NavAgent : public Component {
  STOMP_COMPONENT(NavAgent)
 public:
  static void registerFields(FieldBuilder<NavAgent>& f) {
    f.add("speed", &NavAgent::speed).add("stoppingDistance", &NavAgent::stoppingDistance);
  }
  ~NavAgent() override;

  float speed = 3.5f;
  float acceleration = 8.0f;
  float radius = 0.4f;
  float height = 1.8f;
  float stoppingDistance = 0.3f;
  float baseOffset = 0.0f;  ///< height of the transform above the surface point it stands on
  /// A destination farther than this from the surface cannot be reached at all.
  static constexpr float kDestinationReach = 12.0f;

  /// Asks for a path; false (status Invalid) when the point is nowhere near the surface.
  bool setDestination(const Vec3& target);
  void resetPath();
  /// Stopped agents keep their path but stand still (the state machine's health at 0).
  void setStopped(bool on);
  bool isStopped() const { return stopped_; }
  /// Puts the agent at p (snapped to the surface) with no path.
  bool warp(const Vec3& p);

  PathStatus pathStatus() const { return status_; }
  bool pathPending() const;
  bool isOnNavMesh() const;
  bool hasPath() const;
  /// Along the path to its end; infinite while a path is pending, 0 with no path.
  float remainingDistance() const;
  Vec3 velocity() const;
  Vec3 destination() const { return destination_; }
  /// The crowd it walks in, null before it joins one.
  NavCrowd* crowd() const;
  /// Where the agent stands on the surface.
  Vec3 surfacePosition() const;

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class NavCrowd;
  void join();
  void leave();
  void pullFromTransform();   // before a crowd step
  void pushToTransform();    // after it
  void requestTarget();

  Ref<NavCrowd> crowd_;
  int index_ = -1;
  bool stopped_ = false;
  bool wantsTarget_ = false;  // a destination waits for the agent to join the crowd
  bool awaiting_ = false;     // the crowd has not finished the path to destination_
  PathStatus status_ = PathStatus::Complete;
  Vec3 destination_{0.0f};
  Vec3 snapped_{0.0f};  // destination_ moved onto the surface
};

}  // namespace stomp
