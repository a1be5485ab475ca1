#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

// A named pipe that nobody writes to: opening it for reading waits for a writer, so
// code that opens it hangs. A watcher thread looks for such a reader all the time and
// comes as a writer when it finds one (then leaves at once), so that a test sees the
// fault as WasOpenedForReading() instead of hanging.
class PipeWithoutWriter {
public:
    explicit PipeWithoutWriter(std::string path) : m_strPath(std::move(path)) {
        if (::mkfifo(m_strPath.c_str(), 0600) != 0) throw std::runtime_error("cannot make a FIFO");
        m_watcher = std::thread([this] { Watch(); });
    }
    ~PipeWithoutWriter() {
        m_bStop = true;
        m_watcher.join();
        ::unlink(m_strPath.c_str());
    }
    PipeWithoutWriter(const PipeWithoutWriter&) = delete;
    PipeWithoutWriter& operator=(const PipeWithoutWriter&) = delete;

    const std::string& Path() const { return m_strPath; }
    bool WasOpenedForReading() const { return m_bOpened; }

private:
    void Watch() {
        while (!m_bStop) {
            // Without a reader this fails at once (ENXIO); with one it releases it.
            int fd = ::open(m_strPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_bOpened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string m_strPath;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bOpened{false};
    std::thread m_watcher;
};
