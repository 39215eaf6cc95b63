#include "layers/printer/remote_commands.h"

namespace kv470emu {

namespace {
bool Letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

RemoteParse ParseRemoteCommand(const uint8_t* data, size_t size, RemoteCommand* command, size_t* used)
{
    if (size >= 1 && !Letter(data[0])) return RemoteParse::kMalformed;
    if (size >= 2 && !Letter(data[1])) return RemoteParse::kMalformed;
    if (size < 4) return RemoteParse::kShort;
    const size_t length = static_cast<size_t>(data[2] | (data[3] << 8));
    if (size < 4 + length) return RemoteParse::kShort;
    command->name.assign(reinterpret_cast<const char*>(data), 2);
    command->parameter.assign(data + 4, data + 4 + length);
    *used = 4 + length;
    return RemoteParse::kCommand;
}

}  // namespace kv470emu
