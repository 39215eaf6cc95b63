// The command table: loaded once per process from the library's XML document, it indexes the
// command and reply definitions by id, hands out fresh command objects and finds which reply
// definition a received reply matches. Every operation holds one process-wide mutex.
#pragma once

#include "station/machinecontrol/printercommand/CmdXmlElement.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmd.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CPrtCtrlCmdDefMgr {
public:
    // The process's manager, created empty on first use; null when it cannot be created.
    static CPrtCtrlCmdDefMgr* GetInstance();
    // True when the manager exists (it is created if needed) and the table has been built.
    static bool IsInitialized();
    // Builds the table from a UTF-8 document; true when this call built it.
    static bool Initialize(const std::string& utf8Text);
    // Deletes the manager and its table.
    static void ReleaseInstance();

    // A new command object for a command id (class (id >> 16) & 0xFF, 0 to 4); false otherwise.
    static bool CreateCommand(uint32_t id, std::unique_ptr<CPrtCtrlCmd>& out);
    // The same over the reply definitions.
    static bool CreateReply(uint32_t id, std::unique_ptr<CPrtCtrlCmd>& out);
    // Which reply definition the bytes match: its id and the reply's length by its header.
    static bool FindReply(const uint8_t* reply, size_t length, uint32_t& replyId, size_t& replyLength);

    // Number of definitions held (commands, replies), for checks of the table itself.
    static std::pair<size_t, size_t> DefinitionCounts();

private:
    struct ReplyMatch {
        std::vector<uint8_t> header;
        bool hasSize = false;
        size_t sizeLength = 0;
        std::vector<uint8_t> addData;
    };
    struct Definition {
        std::shared_ptr<const CDefNode> tree;
        ReplyMatch match;
    };
    using DefinitionMap = std::map<uint32_t, Definition>;

    CPrtCtrlCmdDefMgr() = default;
    bool Build(const std::string& utf8Text);
    static bool Matches(const ReplyMatch& match, const uint8_t* reply, size_t length, size_t& replyLength);
    static int GuessReplyClass(const uint8_t* reply, size_t length);
    static std::mutex& Mutex();
    static std::unique_ptr<CPrtCtrlCmdDefMgr>& Instance();

    CCmdXmlElement::Ptr m_document;
    std::array<DefinitionMap, 5> m_commands;  // classes 0 to 4
    std::array<DefinitionMap, 5> m_replies;   // classes 0x100 to 0x104
    bool m_initialized = false;
};
