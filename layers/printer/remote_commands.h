// The command shape the KV470 shares between its remote-mode blocks and its channel requests:
// two ASCII letters, a 16-bit little-endian parameter length, then the parameter bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv470emu {

struct RemoteCommand {
    std::string name;                 // the two letters
    std::vector<uint8_t> parameter;
    size_t offset = 0;                // where the command starts in its buffer
};

enum class RemoteParse {
    kCommand,     // one command read
    kShort,       // the bytes end inside the command
    kMalformed,   // not two letters
};

// Reads the command at data[0..size); *used is its length when one was read.
RemoteParse ParseRemoteCommand(const uint8_t* data, size_t size, RemoteCommand* command, size_t* used);

}  // namespace kv470emu
