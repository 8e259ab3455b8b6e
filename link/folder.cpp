#include "link/folder.h"

#include "relay/error.h"

namespace relay {

// Placeholders until the folder choice and the EA connection are built.
void choose_directory() {
    throw Error("the folder choice is not built yet");
}
void create_file() {
    throw Error("the EA connection is not built yet");
}

}  // namespace relay
