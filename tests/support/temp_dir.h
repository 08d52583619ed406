#pragma once
// A fresh folder of the test's own under the system's temporary folder,
// removed with everything in it when the object goes (also when the test
// fails half way). Its name is unique (mkdtemp), so tests that ctest runs
// side by side, or a test that makes several, never share one.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vk::test {

class TempDir {
public:
    // `prefix` names the folder for whoever finds one left over ("vk-settings-Ab12Cd").
    explicit TempDir(const std::string& prefix = "vk-test") {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder for " + prefix);
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }
    operator const std::filesystem::path&() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vk::test
