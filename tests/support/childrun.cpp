/*
 * Turns the result of a test body into text that can be compared, either in this process or in a
 * forked child whose crash leaves the test running. In the child, the body's text or error message
 * goes into a pipe; the parent reads it to the end and then checks how the child exited.
 */
#include "childrun.h"

#include "io/editorerror.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace vtme::test {

std::string Outcome(const std::function<void()> &body)
{
    try {
        body();
        return "ok";
    } catch (const vtme::EditorError &error) {
        return error.message(); // the whole message: what() stops at a NUL byte
    }
}

namespace {

std::string ChildText(const std::function<std::string()> &body)
{
    try {
        return body();
    } catch (const vtme::EditorError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return std::string("crash: ") + error.what();
    }
}

void SendAll(int fd, const std::string &text)
{
    const char *data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, data, left);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            break;
        }
        // A write may take just part of the text, so the loop goes on from the first unsent byte.
        data += done;
        left -= static_cast<std::size_t>(done);
    }
}

std::string ReceiveAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return text;
}

} // namespace

std::string RunInChild(const std::function<std::string()> &body)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        return "crash: no pipe";
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        return "crash: no fork";
    }
    if (pid == 0) {
        ::close(channel[0]);
        SendAll(channel[1], ChildText(body));
        ::_exit(0);
    }
    ::close(channel[1]);
    // Reading comes before waitpid: a child whose text overfills the pipe blocks until someone
    // reads. The parent's write end must be closed by now, or end of file would not arrive.
    const std::string text = ReceiveAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // This is the raw wait status: exit code 1 shows as 256.
        return "crash: child ended with status " + std::to_string(status) + " after: " + text;
    }
    return text;
}

} // namespace vtme::test
