#pragma once

#include <stdexcept>
#include <string>

namespace tesk::convert
{

// Why a conversion stopped: one line naming the file and what is wrong with it.
struct ConversionError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace tesk::convert
