#include <windows.h>

#include "platform/child_process.h"
#include "platform/command_line_quote.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace velstro::platform {

namespace {

// As EndSignals reports a request to end that is no console event.
constexpr int kSigTerm = 15;

// A job object that ends every process in it when its last handle closes:
// when this program ends, even by TerminateProcess, its jobs end with it.
UniqueHandle KillOnCloseJob() {
    UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job.valid()) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits)) {
        job.reset();
    }
    return job;
}

class Win32Child final : public ChildProcess {
  public:
    Win32Child(UniqueHandle process, UniqueHandle job, UniqueHandle input, UniqueHandle output)
        : process_(std::move(process)),
          job_(std::move(job)),
          input_(std::move(input)),
          output_(std::move(output)) {}
    ~Win32Child() override {
        output_.reset();
        if (!waited_) {
            RequestEnd(kSigTerm);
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

    void RequestEnd(int signal) override {
        // Console events do not reach a program without this console (a
        // closed one, a service, Wine without a console): its input is the
        // channel that always does. The job's watch reads the signal, or the
        // input's end.
        if (waited_ || !input_.valid()) return;
        const auto word = static_cast<unsigned char>(signal);
        DWORD written = 0;
        (void)::WriteFile(input_.get(), &word, 1, &written, nullptr);
        input_.reset();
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
    // Kill-on-close: the job ends with this program however it ends.
    UniqueHandle job_;
    UniqueHandle input_;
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
    if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        error = SystemErrorText(::GetLastError());
        return nullptr;
    }
    UniqueHandle childInput(readEnd);
    UniqueHandle input(writeEnd);
    // Only the end the program reads is handed down.
    ::SetHandleInformation(input.get(), HANDLE_FLAG_INHERIT, 0);
    UniqueHandle nul(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                                   nullptr));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput.get();
    startup.hStdOutput = childOutput.get();
    startup.hStdError = nul.get();
    PROCESS_INFORMATION started{};
    std::wstring commandLine = Wide(QuotedCommandLine(arguments));
    std::wstring path = Wide(program);
    // Suspended until it is in its job object, so that no moment of its
    // life is outside it.
    if (!::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED, nullptr, nullptr, &startup,
                          &started)) {
        error = SystemErrorText(::GetLastError());
        return nullptr;
    }
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
    UniqueHandle job = KillOnCloseJob();
    if (job.valid() && !::AssignProcessToJobObject(job.get(), process.get())) job.reset();
    ::ResumeThread(thread.get());
    return std::make_unique<Win32Child>(std::move(process), std::move(job), std::move(input),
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
