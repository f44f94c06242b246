// One guard for everything the event loop calls into: widget event handlers and slots. What a
// handler throws ends that handler with the error box and leaves the program running; Qt would
// otherwise end the program when an exception reaches its event loop. UI thread only.
#pragma once

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace ui {

// The box for a failed handler: the exception's text, none for one without text (the silent
// database error, whose box the failed step has shown), "Unexpected error." for anything else.
// A failure while another's box is up is dropped.
void showFailure(const std::exception_ptr& failure);

// Runs one handler; true when it ran to the end, false when it failed and the box was shown.
template <class F>
bool guarded(F&& handler)
{
    try {
        std::forward<F>(handler)();
        return true;
    } catch (...) {
        showFailure(std::current_exception());
        return false;
    }
}

// A slot for connect that runs a callable guarded. It takes as many of the signal's leading
// arguments as the callable accepts, so `clicked(bool)` may reach a handler without one.
template <class F>
class GuardedSlot {
public:
    explicit GuardedSlot(F handler) : m_handler(std::move(handler)) {}

    template <class... A>
        requires std::is_invocable_v<F&, A&&...>
    void operator()(A&&... args)
    {
        guarded([&] { std::invoke(m_handler, std::forward<A>(args)...); });
    }

private:
    F m_handler;
};

template <class F>
GuardedSlot<std::decay_t<F>> guard(F&& handler)
{
    return GuardedSlot<std::decay_t<F>>(std::forward<F>(handler));
}

// A member handler of `object` as a guarded slot.
template <class T, class R, class... A>
auto guard(T* object, R (T::*handler)(A...))
{
    return guard([object, handler](A... args) { (object->*handler)(std::forward<A>(args)...); });
}
template <class T, class R, class... A>
auto guard(T* object, R (T::*handler)(A...) const)
{
    return guard([object, handler](A... args) { (object->*handler)(std::forward<A>(args)...); });
}

}  // namespace ui
