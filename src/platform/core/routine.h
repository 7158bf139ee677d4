#pragma once
// Timed routines: C++20 coroutines that wait in scaled game time.
//
//   Routine Splash::SceneDely() { co_await Wait(1.0f); SceneManager::LoadSceneAsync("Splash 1"); }
//   StartRoutine("SceneDely", SceneDely());
#include <coroutine>
#include <cstdint>
#include <memory>

namespace mobtown {

class AsyncOperation;

class Routine {
  public:
    struct promise_type {
        std::uint32_t slot = 0;  // the scheduler's slot, set when the routine starts
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    // Hands the coroutine to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// co_await Wait(s): resumes in the first frame at which s seconds of scaled time passed.
struct Wait {
    float seconds;
    explicit Wait(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await Until(op): resumes in the frame an asynchronous load finishes.
struct Until {
    std::shared_ptr<AsyncOperation> op;
    explicit Until(std::shared_ptr<AsyncOperation> o) : op(std::move(o)) {}
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace mobtown
