#include "Imgutils.h"

#include <stdexcept>

THash1::THash1(int32_t bits) : bits_(bits) {
  if (bits < 1 || bits > 24) throw std::invalid_argument("THash1: bits out of range");
  size_ = int32_t(1) << bits;
  state_.assign(size_t(size_), 0);
  content_.assign(size_t(size_), Content{0});
}

THash1::~THash1() { FreeChains(); }

void THash1::FreeChains() {
  for (size_t i = 0; i < state_.size(); ++i) {
    if (state_[i] != 2) continue;
    Node* n = content_[i].first;
    while (n) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    state_[i] = 0;
  }
}

bool THash1::Insert(int32_t key) {
  const size_t slot = size_t(HashFunc(key));
  switch (state_[slot]) {
    case 0:
      content_[slot].key = key;
      state_[slot] = 1;
      break;
    case 1: {
      if (content_[slot].key == key) return false;
      Node* second = new Node{key, nullptr};
      content_[slot].first = new Node{content_[slot].key, second};
      state_[slot] = 2;
      break;
    }
    default: {
      Node* n = content_[slot].first;
      while (true) {
        if (n->key == key) return false;
        if (!n->next) break;
        n = n->next;
      }
      n->next = new Node{key, nullptr};
      break;
    }
  }
  ++count_;
  return true;
}

bool THash1::KeyPresent(int32_t key) const {
  const size_t slot = size_t(HashFunc(key));
  if (state_[slot] == 0) return false;
  if (state_[slot] == 1) return content_[slot].key == key;
  for (const Node* n = content_[slot].first; n; n = n->next)
    if (n->key == key) return true;
  return false;
}

std::vector<int32_t> THash1::ChainKeys(int32_t slot) const {
  std::vector<int32_t> keys;
  if (state_[size_t(slot)] == 1) keys.push_back(content_[size_t(slot)].key);
  if (state_[size_t(slot)] == 2)
    for (const Node* n = content_[size_t(slot)].first; n; n = n->next) keys.push_back(n->key);
  return keys;
}
