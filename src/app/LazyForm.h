// A window made on its first use, so that start-up does not build windows
// the first frame does not show. Copies share the one window: the
// application and the main window hold the same handle.
#pragma once

#include <functional>
#include <memory>

template <class T>
class TLazyForm {
 public:
  // `make` creates the window; it runs once, at the first use.
  void SetMaker(std::function<T*()> make) { s_->make = std::move(make); }
  T& operator*() const {
    if (!s_->form) s_->form = s_->make();
    return *s_->form;
  }
  T* operator->() const { return &**this; }
  // The window when it has been made, else nullptr; the handle forgets it.
  T* Release() const {
    T* f = s_->form;
    s_->form = nullptr;
    return f;
  }

 private:
  struct TState {
    std::function<T*()> make;
    T* form = nullptr;
  };
  std::shared_ptr<TState> s_ = std::make_shared<TState>();
};
