#include "link/companion.h"

#include <charconv>
#include <random>

#include "base/error.h"
#include "base/join.h"
#include "platform/console.h"
#include "platform/textfile.h"

namespace relay {

namespace {

// One generator for the whole run, seeded once; separate runs must differ.
std::mt19937_64& generator() {
    static std::mt19937_64 engine = [] {
        std::random_device source;
        std::seed_seq seed{source(), source(), source(), source()};
        return std::mt19937_64(seed);
    }();
    return engine;
}

}  // namespace

std::string two_decimals(double value) {
    // to_chars rounds the exact binary value and ignores the locale's decimal mark.
    char text[32];
    // Fixed notation of a huge value can outgrow the buffer: 1e40 needs 44 characters, so to_chars
    // reports an error and the function throws.
    const auto [end, error] =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, 2);
    if (error != std::errc()) {
        throw Error("the number could not be written");
    }
    // to_chars writes no terminating null, so the returned end pointer sets the length.
    return std::string(text, end);
}

std::string generate_random_content() {
    // Both bounds are inclusive, hence size minus one: five actions give indexes 0 to 4.
    std::uniform_int_distribution<std::size_t> pick(0, actions.size() - 1);
    // The upper bound is excluded here, but rounding can still reach it: 0.0973 is written as
    // "0.10".
    std::uniform_real_distribution<double> amount(0.01, 0.1);
    auto& engine = generator();
    std::string content(actions[pick(engine)]);
    content += ',';
    content += two_decimals(amount(engine));
    return content;
}

void create_additional_files(const std::string& directory) {
    for (std::string_view name : file_names) {
        const std::string path = join_path(directory, name);
        if (platform::path_exists(path)) {
            continue;
        }
        platform::TextFile file(path);
        file.write(generate_random_content());
        file.close();
        platform::print_line(std::string(name) + " đã được tạo.");
    }
}

}  // namespace relay
