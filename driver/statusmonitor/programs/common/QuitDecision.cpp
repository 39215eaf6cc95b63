#include "driver/statusmonitor/programs/common/QuitDecision.h"

namespace {

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameNoCase(const std::wstring& a, const wchar_t* b) {
    size_t i = 0;
    for (; b[i] != 0; ++i)
        if (i >= a.size() || Lower(a[i]) != Lower(b[i])) return false;
    return i == a.size();
}

std::wstring Sized(const wchar_t* option, const std::wstring& value) {
    return std::wstring(option) + std::to_wstring(value.size()) + L" \"" + value + L"\"\n";
}

}  // namespace

bool IsReadyStatus(uint32_t s) { return s == 1 || s == 4 || s == 7 || s == 9 || s == 13 || (s >= 500 && s <= 899); }

bool IsErrorStatus(uint32_t s) { return !IsReadyStatus(s) && s != 11 && s != 14; }

QuitAnswer DecideQuit(const QuitInputs& in, const QuitLimits& limits) {
    if (in.printing) return QuitAnswer::Keep;
    if (in.paused == 1 || IsErrorStatus(in.status) || in.jobState > 0) return QuitAnswer::KeepAndStopTimer;
    if (in.jobState == 0) {
        const bool ready = IsReadyStatus(in.status);
        if ((in.status == 14 && limits.timeOutCountConfirmErr < in.sameStatus) ||
            (ready && in.status != 1 && limits.timeOutCount < in.quitCount) ||
            ((ready || in.status == 11) && limits.timeOutCountReadyErr < in.quitCount))
            return QuitAnswer::Quit;
        return QuitAnswer::KeepAndCount;
    }
    return limits.timeOutCount < in.quitCount ? QuitAnswer::Quit : QuitAnswer::KeepAndCount;
}

bool IsPlaceholderJob(const std::wstring& document) {
    return SameNoCase(document, L"Local DownLevel Document") || SameNoCase(document, L"<<<*** Checking printer status. ***>>>");
}

int BoundPollInterval(long long seconds) { return seconds > 300 || seconds < 2 ? 10 : static_cast<int>(seconds); }

std::wstring DigitsOrZero(const std::wstring& id) {
    for (wchar_t c : id)
        if (c < L'0' || c > L'9') return L"0";
    return id;
}

std::wstring PopupParameterText(const std::wstring& printer, const std::wstring& port, const std::wstring& model,
                                const std::wstring& jobId, const std::wstring& genuineJobId, const std::wstring& epm,
                                bool withEpm) {
    std::wstring text = Sized(L"/P", printer) + Sized(L"/O", port) + Sized(L"/M", model);
    if (!jobId.empty()) text += L"/J \"" + genuineJobId + L"\"\n/JI \"" + jobId + L"\"\n";
    if (withEpm && !epm.empty()) text += L"/EPM \"" + epm + L"\"\n";
    return text + L"/S";
}
