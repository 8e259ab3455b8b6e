// The command file writer: rewrites the command file when the last command changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace relay {

inline constexpr std::string_view kNotReadMessage =
    "EA không đọc được lệnh, nếu quá nhiều lần không đọc được hãy chuyển khung đọc tín hiệu đến "
    "vị trí thích hợp hơn..";
inline constexpr std::string_view kSameCommandMessage = "Ok";
inline constexpr std::string_view kExecutedMessage = "EA đã thực hiện lệnh: ";

// Writes the command entries of one scan tick to file_path when the command text of the last
// one differs from last_command, and prints one console line either way. last_command changes
// only once the file has been closed without error.
void save_to_file(const std::vector<std::string>& valid_entries);

}  // namespace relay
