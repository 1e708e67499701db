#pragma once
// The one kind of failure the programs raise. Its text is what the user reads in the error
// box of the application's failure handler (which appends the full stop).

#include <stdexcept>
#include <string>

namespace platform {

class Failure : public std::runtime_error
{
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// Raised where an operation needs a bitmap and the picture is some other kind.
class InvalidOperation : public Failure
{
public:
    using Failure::Failure;
};

} // namespace platform
