#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

// A file of the process's own in a temporary folder, for code that reads its input
// from (or writes its output to) a named file.
class FuzzInputFile {
public:
    explicit FuzzInputFile(const char* name) {
        std::string folder = "/tmp/reelmark-fuzz-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) __builtin_trap();
        m_strFolder = folder;
        m_strPath = folder + "/" + name;
    }
    ~FuzzInputFile() {
        ::unlink(m_strPath.c_str());
        ::rmdir(m_strFolder.c_str());
    }

    const std::string& Write(const uint8_t* data, std::size_t size) {
        std::ofstream(m_strPath, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return m_strPath;
    }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strFolder;
    std::string m_strPath;
};
