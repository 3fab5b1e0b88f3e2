// Stand-in console tool for the launcher tests: records its session, parent, working directory
// and arguments, NUL-separated, into the file named by QUARNEL_STANDIN_RECORD (written under a
// temporary name and renamed, so a reader never sees half a record). Then it prints the line
// QUARNEL_STANDIN_SAY holds, as a tool prints its summary, and ends with the status
// QUARNEL_STANDIN_EXIT gives, or is killed by the signal QUARNEL_STANDIN_SIGNAL names.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    const char* record = std::getenv("QUARNEL_STANDIN_RECORD");
    if (record == nullptr)
        return 2;
    std::string text = std::to_string(getsid(0)) + '\0' + std::to_string(getppid()) + '\0';
    char* cwd = getcwd(nullptr, 0);
    text += std::string(cwd ? cwd : "") + '\0';
    std::free(cwd);
    for (int i = 0; i < argc; ++i)
        text += std::string(argv[i]) + '\0';

    const std::string partial = std::string(record) + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr)
        return 3;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written || std::rename(partial.c_str(), record) != 0)
        return 3;
    if (const char* say = std::getenv("QUARNEL_STANDIN_SAY"))
        std::printf("%s\n", say);
    std::fflush(stdout);
    if (const char* signal = std::getenv("QUARNEL_STANDIN_SIGNAL"))
        std::raise(std::atoi(signal));
    const char* exitCode = std::getenv("QUARNEL_STANDIN_EXIT");
    return exitCode ? std::atoi(exitCode) : 0;
}
