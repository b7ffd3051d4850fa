// Deeply recursive algorithms written as coroutines. A child step is pushed
// onto the driver's stack and the parent waits; the driver resumes whatever
// is on top. The recursion's depth thus lives on the heap, its order stays
// exactly that of plain calls, and no page can exhaust the machine stack.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>
#include <vector>

class TStepDriver {
 public:
  void Push(std::coroutine_handle<> h) { stack_.push_back(h); }
  void RunAll() {
    while (!stack_.empty()) {
      const std::coroutine_handle<> h = stack_.back();
      h.resume();
      // A step that awaited a child is no longer on top; a finished one is.
      if (h.done()) stack_.pop_back();
    }
  }

 private:
  std::vector<std::coroutine_handle<>> stack_;
};

namespace steps_detail {
struct TPromiseBase {
  TStepDriver* driver = nullptr;
  std::exception_ptr error;
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }
};
template <class T>
struct TPromiseValue {
  T value{};
  void return_value(T v) { value = std::move(v); }
  T Take() { return std::move(value); }
};
template <>
struct TPromiseValue<void> {
  void return_void() {}
  void Take() {}
};
}  // namespace steps_detail

template <class T = void>
class [[nodiscard]] TStep {
 public:
  struct promise_type : steps_detail::TPromiseBase, steps_detail::TPromiseValue<T> {
    TStep get_return_object() { return TStep(std::coroutine_handle<promise_type>::from_promise(*this)); }
  };
  using THandle = std::coroutine_handle<promise_type>;

  TStep(TStep&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  TStep(const TStep&) = delete;
  TStep& operator=(const TStep&) = delete;
  TStep& operator=(TStep&&) = delete;
  ~TStep() {
    if (h_) h_.destroy();
  }

  // Awaited from another step: runs as the driver's next step.
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> parent) {
    TStepDriver* d = parent.promise().driver;
    h_.promise().driver = d;
    d->Push(h_);
  }
  T await_resume() { return Result(); }

  // Runs a step and everything it awaits to the end, from plain code.
  T Run() {
    TStepDriver driver;
    h_.promise().driver = &driver;
    driver.Push(h_);
    driver.RunAll();
    return Result();
  }

 private:
  explicit TStep(THandle h) : h_(h) {}
  T Result() {
    if (h_.promise().error) std::rethrow_exception(h_.promise().error);
    return h_.promise().Take();
  }
  THandle h_;
};
