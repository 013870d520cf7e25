// A real temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace tarnwick::testing {

class TempFolder {
  public:
    TempFolder();
    // A folder of its own below `parent`, such as a share on a server.
    explicit TempFolder(const std::filesystem::path& parent);
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    // The folder as the program holds it: a Windows-style path ending in "\".
    std::wstring Path() const;
    std::filesystem::path Native(const std::wstring& name = {}) const;

    void Write(const std::wstring& name, const std::string& bytes) const;
    std::string Read(const std::wstring& name) const;
    bool Exists(const std::wstring& name) const;
    // The names of the files in the folder, sorted.
    std::wstring Listing() const;
    void MakeSubfolder(const std::wstring& name) const;
    void SetReadOnly(const std::wstring& name, bool readOnly) const;

  private:
    std::filesystem::path root_;
};

}  // namespace tarnwick::testing
