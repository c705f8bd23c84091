// Nodes, scenes and layers.
#include "engine/Scene.h"

#include "engine/MatrixStack.h"

namespace engine {

// Keeps a tree of nodes in which entering, leaving and drawing pass from parent to children. A
// node sets its own running flag before it calls its children, and draws itself before them, so
// children appear on top.
Node::Node() : children_(Array::createRetained()) {}

Node::~Node() { children_->release(); }

void Node::addChild(Node* child) {
  if (!child || child == this) return;
  children_->addObject(child);
  // A child added to a running parent missed the parent's onEnter(), so it is entered here.
  if (running_ && !child->isRunning()) child->onEnter();
}

void Node::removeChild(Node* child) {
  if (!child || !children_->containsObject(child)) return;
  // The list may hold the last reference; this one keeps the child alive through onExit().
  child->retain();
  children_->removeObject(child);
  if (child->isRunning()) child->onExit();
  child->release();
}

void Node::onEnter() {
  running_ = true;
  for (Object* o : children_->snapshot()) {
    auto* n = static_cast<Node*>(o);
    if (!n->isRunning()) n->onEnter();
  }
}

void Node::onExit() {
  running_ = false;
  for (Object* o : children_->snapshot()) {
    auto* n = static_cast<Node*>(o);
    if (n->isRunning()) n->onExit();
  }
}

void Node::visit() {
  draw();
  // Children added or removed while drawing take effect next frame.
  std::vector<Object*> list = children_->snapshot();
  // The snapshot holds bare pointers, so these references keep a child alive if drawing removes
  // it.
  for (Object* o : list) o->retain();
  for (Object* o : list) {
    matrix::push();
    static_cast<Node*>(o)->visit();
    matrix::pop();
  }
  for (Object* o : list) o->release();
}

Scene* Scene::create() {
  auto* s = new Scene();
  s->init();
  s->autorelease();
  return s;
}

void Layer::onEnter() { SetUpDisplay(); }

void Layer::draw() { DrawFrame(); }

// An override that skips this leaves the layer not running and its children not entered.
void Layer::SetUpDisplay() { Node::onEnter(); }

}  // namespace engine
