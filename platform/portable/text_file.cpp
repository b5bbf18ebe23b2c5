// Text files opened for reading under file numbers, read item by item.
#include <algorithm>
#include <map>
#include <utility>

#include "portable/backend.h"
#include "portable/internal.h"
#include "portable/item_reader.h"
#include "platform.h"

namespace platform {
namespace {

// A configuration is a few lines: what a text file holds past this many bytes
// is never read, so that a huge file costs neither time nor memory. The file
// reads as one that ends there.
constexpr size_t kLongestTextFile = 64 * 1024;

struct OpenFile {
    std::string name;      // as this machine knows the file
    std::string contents;  // at most kLongestTextFile bytes
    bool cut = false;      // the file goes on past them
    size_t position = 0;
};

std::map<int, OpenFile> files;  // by file number

OpenFile& Lookup(int number) {
    const auto found = files.find(number);
    if (found == files.end()) throw Fault("Bad file number", "file #" + std::to_string(number) + " is not open");
    return found->second;
}

}  // namespace

bool IsFile(const std::string& path) { return backend::IsFile(path); }

int OpenTextFile(const std::string& path) {
    int number = 1;
    while (files.contains(number)) ++number;
    // One byte more than is kept tells whether the file goes on.
    backend::LoadedFile loaded = backend::LoadFile(path, kLongestTextFile + 1);
    const bool cut = loaded.contents.size() > kLongestTextFile;
    loaded.contents.resize(std::min(loaded.contents.size(), kLongestTextFile));
    files[number] = OpenFile{std::move(loaded.name), std::move(loaded.contents), cut, 0};
    return number;
}

std::string ReadItem(int number) {
    OpenFile& file = Lookup(number);
    if (AtItemEnd(file.contents, file.position)) {
        throw Fault("Input past end", file.cut ? file.name + ": ends too early in its first " +
                                                     std::to_string(kLongestTextFile) +
                                                     " bytes, all that is read of a text file"
                                               : file.name + ": ends too early");
    }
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
