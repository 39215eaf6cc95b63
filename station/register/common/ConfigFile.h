// The settings file (data id 1016, section Config) and the message file (data id 1017, one
// section per language name, keys are message ids) of the registration programs. The settings
// file carries the automatic replacement switch, whether to ask, the dialogs' time-out and the
// user's consent from the register's ask run to its execute run.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

// Message ids of the message file.
enum : int {
    StringID_AskPrinterReplace = 101,
    StringID_ExecMessage = 102,
    StringID_ReplaceFailed = 103,
    StringID_SeveralPrinters = 104,
    StringID_TrayEnableReplace = 301,
};

class ConfigFile {
public:
    // Resolves both paths (a failed lookup is logged and leaves that path empty).
    ConfigFile();
    // Tests: files of their own.
    ConfigFile(std::wstring settingsPath, std::wstring messagePath);

    // Config/key reads exactly "Enable" (default "Disable"; any other text, "enable" too, is off).
    bool IsEnable(const wchar_t* key);
    // The watcher's reading of Reboot: default "Enable".
    bool IsRebootEnabled();
    int GetMessageDisplayTime();   // seconds, default 600
    int GetStringIDAnsweredYes();  // Answered, default 0
    int GetErrorStringID();        // Error, default 0
    bool AnsweredYesTo();          // Answered = 101
    bool SetErrorStringID();       // Error = 103
    void DeleteStringIDAnsweredYes();
    void DeleteErrorStringID();
    bool SetAutoPrinterReplace(bool enable);

    // The message's text from the first language section that has it; true also when none has
    // it (the text is then empty).
    bool GetString(int messageId, std::wstring& text);
    // The user's default language, its primary language, then English (United States): each
    // locale's three-letter and ISO 639 names, in this order, repeats kept.
    static void MakeLangNameCandidateList(std::vector<std::wstring>& names);
    // The same for a given language id (0: none available, English only).
    static void MakeLangNameCandidateList(LANGID language, std::vector<std::wstring>& names);

    const std::wstring& SettingsPath() const { return m_settings; }
    const std::wstring& MessagePath() const { return m_messages; }

private:
    std::wstring Read(const wchar_t* key, const wchar_t* defaultValue);
    bool Write(const wchar_t* key, const wchar_t* value);

    std::wstring m_settings, m_messages;
    std::mutex m_lock;  // every operation but the readers and deleters of Answered and Error
};
