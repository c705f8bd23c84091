// Scene, layer and touches.
//  - A node holds child nodes (retained) in order. When its scene starts
//    running (onEnter) and on each frame (visit) it passes the call to its
//    children in order; each child's visit runs between a matrix push and pop.
//  - A scene is the root that the director runs.
//  - A layer adds the hooks the director calls: the enter hook SetUpDisplay,
//    the draw hook DrawFrame, the touch-set hooks (only while touches are
//    enabled) and the back-key hook OnBackKey (only while the keypad is
//    enabled).
// Touches are in window pixels with y counted from the top. The same Touch
// object stands for one finger from its began to its ended or cancelled set,
// and keeps its id(). Touch sets are engine arrays of Touch, in the order the
// fingers went down.
// Main thread only.
#pragma once

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "engine/Object.h"

namespace engine {

class Touch : public Object {
 public:
  Touch(int id, const Point& location) : id_(id), location_(location), previous_(location) {}
  int id() const { return id_; }
  // Window pixels, y down.
  Point locationInView() const { return location_; }
  Point previousLocationInView() const { return previous_; }
  void moveTo(const Point& location) {
    previous_ = location_;
    location_ = location;
  }

 private:
  int id_;
  Point location_, previous_;
};

class Node : public Object {
 public:
  Node();
  ~Node() override;

  // True when set-up succeeded; the base returns true.
  virtual bool init() { return true; }
  // Appends child (retained). A null child or the node itself is ignored.
  void addChild(Node* child);
  void removeChild(Node* child);
  Array* children() const { return children_; }
  bool isRunning() const { return running_; }

  // Called once when the scene holding the node starts running: marks it
  // running and enters the children.
  virtual void onEnter();
  // Called when the scene stops running.
  virtual void onExit();
  // One frame: draw(), then each child under its own matrix push/pop.
  virtual void visit();
  // Draws the node itself; nothing in the base.
  virtual void draw() {}

 private:
  Array* children_;
  bool running_ = false;
};

class Scene : public Node {
 public:
  // A new, autoreleased scene whose init() already ran.
  static Scene* create();
};

class Layer : public Node {
 public:
  // Calls SetUpDisplay().
  void onEnter() override;
  // Calls DrawFrame().
  void draw() override;

  // The enter hook. The base is the engine's enter step (the node's onEnter);
  // an override calls it first.
  virtual void SetUpDisplay();
  // The draw hook, once per frame under the model-view of the layer's parent.
  virtual void DrawFrame() {}
  // Touch-set hooks; touches is an array of Touch.
  virtual void OnTouchesBegan(Array* touches) {}
  virtual void OnTouchesMoved(Array* touches) {}
  virtual void OnTouchesEnded(Array* touches) {}
  virtual void OnTouchesCancelled(Array* touches) {}
  // The back-key hook.
  virtual void OnBackKey() {}

  void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
  bool isTouchEnabled() const { return touchEnabled_; }
  void setKeypadEnabled(bool enabled) { keypadEnabled_ = enabled; }
  bool isKeypadEnabled() const { return keypadEnabled_; }

 private:
  bool touchEnabled_ = false;
  bool keypadEnabled_ = false;
};

}  // namespace engine
