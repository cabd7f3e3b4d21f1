#pragma once

#include <stdexcept>
#include <string>

namespace tesk::render
{

// One clear, user-facing reason why the renderer cannot go on (a missing file, a bundle that does not
// load, an unknown parameter...). main() prints it and exits non-zero.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

} // namespace tesk::render
