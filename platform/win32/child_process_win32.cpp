#include <windows.h>

#include "platform/child_process.h"
#include "platform/command_line_quote.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace velstro::platform {

namespace {

class Win32Child final : public ChildProcess {
  public:
    Win32Child(UniqueHandle process, DWORD id, UniqueHandle output)
        : process_(std::move(process)), id_(id), output_(std::move(output)) {}
    ~Win32Child() override {
        output_.reset();
        if (!waited_) {
            RequestEnd(0);
            Wait();
        }
    }
    Win32Child(const Win32Child&) = delete;
    Win32Child& operator=(const Win32Child&) = delete;

    long ReadOutput(char* buffer, std::size_t size) override {
        DWORD got = 0;
        if (::ReadFile(output_.get(), buffer, static_cast<DWORD>(size), &got, nullptr)) {
            return static_cast<long>(got);
        }
        // The program closed its end: the pipe is broken, which is its end.
        return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }

    void RequestEnd(int) override {
        // The program has a process group of its own, so that only it gets
        // the Ctrl-Break; its console handler ends the job as Ctrl-C does.
        if (!waited_) (void)::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, id_);
    }

    int Wait() override {
        if (waited_) return status_;
        ::WaitForSingleObject(process_.get(), INFINITE);
        DWORD code = 255;
        (void)::GetExitCodeProcess(process_.get(), &code);
        waited_ = true;
        status_ = static_cast<int>(code);
        return status_;
    }

  private:
    UniqueHandle process_;
    DWORD id_;
    UniqueHandle output_;
    bool waited_ = false;
    int status_ = 255;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  std::string& error) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        error = SystemErrorText(::GetLastError());
        return nullptr;
    }
    UniqueHandle output(readEnd);
    UniqueHandle childOutput(writeEnd);
    // Only the end the program writes is handed down.
    ::SetHandleInformation(output.get(), HANDLE_FLAG_INHERIT, 0);
    UniqueHandle nul(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                                   nullptr));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.get();
    startup.hStdOutput = childOutput.get();
    startup.hStdError = nul.get();
    PROCESS_INFORMATION started{};
    std::wstring commandLine = Wide(QuotedCommandLine(arguments));
    std::wstring path = Wide(program);
    if (!::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &started)) {
        error = SystemErrorText(::GetLastError());
        return nullptr;
    }
    UniqueHandle thread(started.hThread);
    return std::make_unique<Win32Child>(UniqueHandle(started.hProcess), started.dwProcessId,
                                        std::move(output));
}

std::string OwnExecutable() {
    std::wstring path(32768, L'\0');
    DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size()) return {};
    path.resize(n);
    return Narrow(path);
}

}  // namespace velstro::platform
