// The relay's open files: one move-only type for every file it writes, whose native handle
// belongs to the platform face.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class File {
  public:
    File(File&&) noexcept = default;
    File& operator=(File&&) noexcept = default;
    ~File() = default;  // closes quietly if close() was not called

    const std::string& path() const noexcept { return path_; }

    // Writes all bytes unchanged; throws relay::OsError.
    void write(std::string_view bytes);

    // Closes and reports a failure of the close, which the writers' guarantees rest on; the
    // file counts as closed either way. Throws relay::OsError.
    void close();

    // Each face defines what a handle is and how it is given back quietly.
    struct Native;
    struct Release {
        void operator()(Native* native) const noexcept;
    };

  private:
    File(std::unique_ptr<Native, Release> native, std::string path)
        : native_(std::move(native)), path_(std::move(path)) {}
    friend File open_for_writing(const std::string& path);
    friend std::optional<File> create_new_file(const std::string& path);

    std::unique_ptr<Native, Release> native_;
    std::string path_;
};

// Opens a file for writing, creating or truncating it; others may read it meanwhile (the EA
// reads the command file while the relay writes it). Throws relay::OsError.
File open_for_writing(const std::string& path);

// Creates a new empty file for reading and writing, failing if anything exists at the path:
// returns nothing when the name is taken, throws relay::OsError for any other failure.
std::optional<File> create_new_file(const std::string& path);

// Creates or truncates the file and writes bytes to it unchanged; throws relay::OsError.
void write_binary_file(const std::string& path, std::string_view bytes);

}  // namespace platform
