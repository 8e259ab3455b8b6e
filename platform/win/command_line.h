// The Windows command line of an argument list, quoted so that the C runtime's parser of the
// child gives the same list back.
#pragma once

#include <string>
#include <vector>

namespace platform::win {

// Items joined by one blank; an item with a blank or a tab, or an empty one, in double quotes;
// a double quote inside an item escaped with a backslash, the backslashes before it doubled.
std::string command_line(const std::vector<std::string>& args);

}  // namespace platform::win
