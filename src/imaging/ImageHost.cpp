#include "ImageHost.h"

#include <algorithm>

TImageHost::~TImageHost() = default;

int TImageHost::RegisterBitmapChangeEvent(TBitmapChangeEvent ev) {
  changeEvents_.push_back({nextId_, std::move(ev)});
  return nextId_++;
}

void TImageHost::RemoveBitmapChangeEvent(int id) {
  std::erase_if(changeEvents_, [id](const Entry& e) { return e.id == id; });
}

void TImageHost::CallBitmapChangeEvents() {
  // Copy: a callback may register or remove others.
  const auto events = changeEvents_;
  for (const auto& e : events) e.fn();
}

int TImageHost::AddFreeNotification(std::function<void()> ev) {
  freeEvents_.push_back({nextId_, std::move(ev)});
  return nextId_++;
}

void TImageHost::RemoveFreeNotification(int id) {
  std::erase_if(freeEvents_, [id](const Entry& e) { return e.id == id; });
}

void TImageHost::NotifyFree() {
  auto events = std::move(freeEvents_);
  freeEvents_.clear();
  for (const auto& e : events) e.fn();
  changeEvents_.clear();
}
