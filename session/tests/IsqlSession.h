// IsqlSession: a second program on a list, the database client isql-fb
// attached until the object goes (its input closed).
#pragma once

#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sessiontest {

class IsqlSession {
public:
    IsqlSession(const std::string& database, const std::string& password)
    {
        int in[2];
        if (::pipe(in) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::close(in[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::execl("/usr/bin/isql-fb", "isql-fb", "-q", "-user", "SYSDBA", "-password", password.c_str(),
                    database.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        input_ = in[1];
    }
    ~IsqlSession()
    {
        ::close(input_);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
};

}  // namespace sessiontest
