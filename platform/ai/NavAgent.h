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

/// How much of the way to the destination the path covers.
enum class PathStatus { Complete, Partial, Invalid };

/// Walks its object over the navigation surface, in its crowd, towards a destination.
class NavAgent : public Component {
  STOMP_COMPONENT(NavAgent)
 public:
  /// Lists speed and stopping distance for scripts and dumps.
  static void registerFields(FieldBuilder<NavAgent>& f) {
    f.add("speed", &NavAgent::speed).add("stoppingDistance", &NavAgent::stoppingDistance);
  }
  ~NavAgent() override;

  /// Top speed in units per second.
  float speed = 3.5f;
  /// How fast it gets up to speed, in units per second squared.
  float acceleration = 8.0f;
  /// Its radius for avoiding other agents.
  float radius = 0.4f;
  /// Its height for the crowd.
  float height = 1.8f;
  /// It stops this far from the destination.
  float stoppingDistance = 0.3f;
  float baseOffset = 0.0f;  ///< height of the transform above the surface point it stands on
  /// A destination farther than this from the surface cannot be reached at all.
  static constexpr float kDestinationReach = 12.0f;

  /// Asks for a path; false (status Invalid) when the point is nowhere near the surface.
  bool setDestination(const Vec3& target);
  /// Drops the path; the agent slows to a stop.
  void resetPath();
  /// Stopped agents keep their path but stand still (the state machine's health at 0).
  void setStopped(bool on);
  /// It stands still, keeping its path.
  bool isStopped() const { return stopped_; }
  /// Puts the agent at p (snapped to the surface) with no path.
  bool warp(const Vec3& p);

  /// How much of the way the path covers.
  PathStatus pathStatus() const { return status_; }
  /// A path is asked for and not yet found.
  bool pathPending() const;
  /// It stands on the navigation surface.
  bool isOnNavMesh() const;
  /// It has a path to walk.
  bool hasPath() const;
  /// Along the path to its end; infinite while a path is pending, 0 with no path.
  float remainingDistance() const;
  /// Its velocity this frame.
  Vec3 velocity() const;
  /// The point asked for last.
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
