// Text files opened for reading under file numbers, read item by item.
#include <map>

#include "portable/backend.h"
#include "portable/internal.h"
#include "portable/item_reader.h"
#include "platform.h"

namespace platform {
namespace {

struct OpenFile {
    std::string path;
    std::string contents;
    size_t position = 0;
};

std::map<int, OpenFile> files;  // by file number

OpenFile& Lookup(int number) {
    const auto found = files.find(number);
    if (found == files.end()) throw Fault("Bad file number", "file #" + std::to_string(number) + " is not open");
    return found->second;
}

}  // namespace

int OpenTextFile(const std::string& path) {
    int number = 1;
    while (files.contains(number)) ++number;
    files[number] = OpenFile{path, backend::LoadFile(path), 0};
    return number;
}

std::string ReadItem(int number) {
    OpenFile& file = Lookup(number);
    if (AtItemEnd(file.contents, file.position)) throw Fault("Input past end", "read past the end of " + file.path);
    return ReadItemAt(file.contents, file.position);
}

bool AtEndOfFile(int number) {
    const OpenFile& file = Lookup(number);
    return AtItemEnd(file.contents, file.position);
}

void CloseFile(int number) {
    Lookup(number);
    files.erase(number);
}

namespace internal {
void CloseAllFiles() { files.clear(); }
}  // namespace internal

}  // namespace platform
