#include "platform/file.h"

namespace platform {

void write_binary_file(const std::string& path, std::string_view bytes) {
    File file = open_for_writing(path);
    file.write(bytes);
    file.close();
}

}  // namespace platform
