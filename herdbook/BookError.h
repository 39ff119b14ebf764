#pragma once

#include <stdexcept>

namespace herdbook {

// The herd book named on the command line is missing, empty, foreign,
// unreadable or cannot be written. The message names the file.
class BookError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace herdbook
