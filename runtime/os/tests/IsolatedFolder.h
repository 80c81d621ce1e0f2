#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kw::testing {

inline void SetEnvironmentVariable(const std::string& name, const std::string& value) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void UnsetEnvironmentVariable(const std::string& name) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), ""); // an empty value removes the variable
#else
    ::unsetenv(name.c_str());
#endif
}

// Sets environment variables for the life of the object and puts the old values back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                SetEnvironmentVariable(it->first, *it->second);
            } else {
                UnsetEnvironmentVariable(it->first);
            }
        }
    }
    void Set(const std::string& name, const std::string& value) {
        Save(name);
        SetEnvironmentVariable(name, value);
    }
    void Unset(const std::string& name) {
        Save(name);
        UnsetEnvironmentVariable(name);
    }

private:
    void Save(const std::string& name) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A fresh temporary folder that stands in for the whole system: home, XDG folders and the hive lie in
// it, so nothing a test does reaches the real home folder, desktop or hive. Removed afterwards.
class IsolatedFolder {
public:
    IsolatedFolder() {
        path_ = MakeTemporaryFolder();
        std::filesystem::create_directories(path_ + "/home");
        environment_.Set("HOME", path_ + "/home");
        environment_.Set("KILOMETERWART_HIVE", HivePath());
        environment_.Unset("XDG_CONFIG_HOME");
        environment_.Unset("XDG_DATA_HOME");
    }
    IsolatedFolder(const IsolatedFolder&) = delete;
    IsolatedFolder& operator=(const IsolatedFolder&) = delete;
    ~IsolatedFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::string& Path() const { return path_; }
    std::string Home() const { return path_ + "/home"; }
    std::string HivePath() const { return path_ + "/hive.txt"; }
    ScopedEnvironment& Environment() { return environment_; }

private:
    static std::string MakeTemporaryFolder() {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto path =
                std::filesystem::temp_directory_path() / ("kw-test-" + std::to_string(random() % 100000000));
            std::error_code error;
            if (std::filesystem::create_directory(path, error)) {
                return path.string();
            }
        }
        throw std::runtime_error("no temporary folder");
    }

    std::string path_;
    ScopedEnvironment environment_;
};

} // namespace kw::testing
