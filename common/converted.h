#pragma once

#include "common/app_error.h"

#include <utility>
#include <variant>

// A value converted ahead of its use, or the AppError its conversion met. The error is thrown
// only where the value is used: a caller may read and convert all it needs at once and still
// fail at the same step, with the same error, as when it converted each value just in time.
template <typename T>
class Converted {
public:
    Converted() = default;

    // Runs `convert` now and keeps its result, or the AppError it threw, as an AppError with its
    // text; any other exception passes through.
    template <typename F>
    static Converted of(F&& convert)
    {
        Converted c;
        try {
            c.v_.template emplace<0>(std::forward<F>(convert)());
        } catch (const AppError& e) {
            c.v_.template emplace<1>(e);
        }
        return c;
    }

    // The value; the error, when the conversion met one.
    const T& get() const
    {
        if (const AppError* e = std::get_if<1>(&v_))
            throw *e;
        return std::get<0>(v_);
    }

private:
    std::variant<T, AppError> v_;
};
