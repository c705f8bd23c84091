/*
 * Wraps chat lines into labels, stacks them by height and scrolls the stack inside a clip
 * rectangle. AddText puts a line into the session's history and hands it to AddToChatWindow, which
 * the constructor also uses for lines already there. AddToChatWindow and ChatSwipeUpdate set a
 * velocity; Draw adds it to the offset, damps it and pulls the offset back between its bounds, so
 * scrolling advances with each draw, not with time.
 */
#include "game/chat/ChatWindow.h"

#include <cmath>

#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/GLUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDTTFLabel.h"
#include "framework/ScreenFader.h"
#include "game/session/ChatHistorySaver.h"
#include "game/session/GameUtil.h"

namespace gvb {

namespace {

quandor::EngineUtils* engineState() { return quandor::EngineUtils::GetInstance(); }
float resolution() { return engineState()->getResolutionHandler(); }
bool hd() { return engineState()->getIsHDDisplay(); }

}  // namespace

ChatWindow::ChatWindow(const engine::Rect& rect, float wrapWidth)
    : lineX_(rect.origin.x),
      windowHeight_(rect.size.height),
      wrapWidth_(wrapWidth),
      initialRect_(rect),
      clipRect_(rect),
      lines_(engine::Array::createRetained()),
      backdrop_(new quandor::ScreenFader()),
      measure_(new quandor::QNDTTFLabel("arial", 15, 0)) {
  backdrop_->setAlpha(0.5f);
  if (hd()) hdFactor_ = 2;
  if (engineState()->getIsHDIpad()) hdFactor_ = 4;
  hdFactor_ *= resolution();
  measure_->setText("");
  if (engine::Array* history = GameUtil::GetInstance()->getChatHistoryArray()) {
    // A copy: showing an eleventh line would trim the array being walked.
    engine::Array* lines = engine::Array::create();
    for (std::size_t i = 0; i < history->count(); ++i) lines->addObject(history->objectAtIndex(i));
    for (std::size_t i = 0; i < lines->count(); ++i) {
      auto* line = static_cast<ChatHistorySaver*>(lines->objectAtIndex(i));
      AddToChatWindow(line->getChatText(), line->getColor());
    }
  }
}

ChatWindow::~ChatWindow() {
  engine::safeRelease(lines_);
  engine::safeRelease(backdrop_);
  engine::safeRelease(measure_);
}

void ChatWindow::AddText(const std::string& text, const engine::Color4F& color) {
  GameUtil* session = GameUtil::GetInstance();
  engine::Array* history = session->getChatHistoryArray();
  if (!history) {
    session->setChatHistoryArray(engine::Array::create());
    history = session->getChatHistoryArray();
  }
  auto* line = new ChatHistorySaver(text, color);
  // The history gets the line before the window does: with ten lines shown it briefly holds
  // eleven, until AddToChatWindow drops the oldest from both.
  history->addObject(line);
  line->release();
  AddToChatWindow(text, color);
}

void ChatWindow::AddToChatWindow(const std::string& text, const engine::Color4F& color) {
  const std::string wrapped = AppendNextLineCharacter(text);
  if (lines_->count() >= static_cast<std::size_t>(kMaxLines)) {
    auto* first = static_cast<quandor::QNDBMFontLabel*>(lines_->objectAtIndex(0));
    // contentHeight_ keeps the height of dropped lines, so the remaining labels need not move;
    // this negative total lowers the upper scroll bound in Draw instead.
    droppedHeight_ -= first->GetSize().height * resolution();
    lines_->removeObjectAtIndex(0);
    engine::Array* history = GameUtil::GetInstance()->getChatHistoryArray();
    if (history && history->count() > 0) history->removeObjectAtIndex(0);
  }
  auto* label = new quandor::QNDBMFontLabel("tahoma_56", 1000, quandor::QNDBMFontLabel::kAlignLeft);
  label->SetColor(color.r, color.g, color.b, color.a);
  label->SetText(wrapped);
  const int h = static_cast<int>(label->GetSize().height / (hd() ? 2.0f : 1.0f));
  // The origin goes to the middle of the line's slot. With h = 41, half is 20 and the slot 40: the
  // first origin is windowHeight_ + 20, the next windowHeight_ + 60.
  const int half = h / 2;
  contentHeight_ += static_cast<float>(half);
  label->SetOrigin(engine::Point(lineX_, contentHeight_ + windowHeight_));
  contentHeight_ += static_cast<float>(half);
  // Scrolls back toward the newest line. Damped by 0.9 a draw, a velocity of -40 adds up to about
  // -400, less the pull at the lower bound.
  if (contentHeight_ > 0) velocity_ = static_cast<float>(-h);
  lines_->addObject(label);
  label->release();
}

std::string ChatWindow::AppendNextLineCharacter(const std::string& text) {
  std::string result, running;
  std::size_t start = 0;
  for (std::size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', start)) {
    const std::string word = text.substr(start, space + 1 - start);
    start = space + 1;
    // running holds just the line being filled; a break restarts it with the indent and the word
    // that did not fit. A word wider than the limit by itself moves to a new line but is not
    // split.
    running += word;
    if (CheckTextWidthWith(running, wrapWidth_)) {
      result += "\n";
      result += kIndent;
      result += word;
      running = std::string(kIndent) + word;
    } else {
      result += word;
    }
  }
  return result;
}

bool ChatWindow::CheckTextWidthWith(const std::string& text, float limit) {
  measure_->setText(text);
  const float width = measure_->GetTextureSize().width;
  measure_->setText("");
  return width + 200 * resolution() > limit;
}

void ChatWindow::ChatSwipeUpdate(float dy) {
  if (contentHeight_ > windowHeight_) velocity_ = dy * hdFactor_;
}

void ChatWindow::UpdateClipRect(float dx, float dy) {
  clipRect_.origin.x = initialRect_.origin.x + dx;
  clipRect_.origin.y = initialRect_.origin.y + dy;
}

void ChatWindow::Draw() {
  quandor::GLUtils::EnableClippingInRect(clipRect_.origin.x, clipRect_.origin.y, clipRect_.size.width,
                                         clipRect_.size.height);
  backdrop_->Draw();
  offset_ += velocity_;
  velocity_ *= 0.9f;
  const float span = std::fabs(contentHeight_ - windowHeight_) * hdFactor_;
  // Outside a bound, 9% of the overshoot is taken back per draw: -100 becomes -91.
  if (offset_ < lowerBound_) offset_ += (lowerBound_ - offset_) * 0.9f / 10;
  if (offset_ > span + droppedHeight_) offset_ += (span + droppedHeight_ - offset_) * 0.9f / 10;
  engine::matrix::push();
  // Taking off contentHeight_ keeps the newest line in the same place at offset 0, however many
  // lines came before.
  engine::matrix::translate(0, offset_ - (contentHeight_ - lowerBound_) * hdFactor_, 0);
  for (std::size_t i = 0; i < lines_->count(); ++i)
    static_cast<quandor::QNDBMFontLabel*>(lines_->objectAtIndex(i))->Draw();
  engine::matrix::pop();
  quandor::GLUtils::DisableClipping();
}

}  // namespace gvb
