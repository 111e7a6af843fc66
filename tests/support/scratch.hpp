// A fresh scratch directory per test, removed with its contents at the end,
// optionally with its own copy of the data files (be23.dat grows when the
// program learns collective data, so no test writes to the shared copy).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace test_support {

namespace fs = std::filesystem;

// The directory of the test data: VELMORA_DATA (set by ctest), else the
// source tree's data/.
inline fs::path data_source()
{
    const char* env = std::getenv("VELMORA_DATA");
    return env ? fs::path(env) : fs::path(VELMORA_SOURCE_DIR) / "data";
}

// The data files the program reads.
inline constexpr const char* data_files[] = {"massexp_2004.dat", "mtablex_2004.dat", "be23.dat"};

class ScratchDir {
public:
    enum class Data { none, copy };

    // A new empty directory named after `tag`; with Data::copy it holds a
    // subdirectory data/ with a copy of the data files.
    explicit ScratchDir(const std::string& tag = "scratch", Data data = Data::none)
    {
        std::string tmpl = (fs::temp_directory_path() / ("velmora_" + tag + "_XXXXXX")).string();
        if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + tmpl);
        path_ = tmpl;
        if (data == Data::copy) {
            fs::create_directories(path_ / "data");
            for (const char* f : data_files)
                fs::copy_file(data_source() / f, path_ / "data" / f, fs::copy_options::overwrite_existing);
        }
    }
    ~ScratchDir()
    {
        leave();
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }
    // The data copy (Data::copy only).
    fs::path data() const { return path_ / "data"; }
    // A file of the directory, as a path string.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // Makes the directory the working directory until `leave` or the end.
    void enter()
    {
        if (!entered_) home_ = fs::current_path();
        entered_ = true;
        fs::current_path(path_);
    }
    void leave()
    {
        if (!entered_) return;
        std::error_code ec;
        fs::current_path(home_, ec);
        entered_ = false;
    }

private:
    fs::path path_;
    fs::path home_;
    bool entered_ {false};
};

} // namespace test_support
