#pragma once

#include <filesystem>
#include <string>

namespace kelu::testing {

// A minisign key pair made at construction by the `minisign` tool, without a password, in a
// fresh folder that the destructor removes. Nothing secret is ever kept in the repository.
class MinisignKeys {
 public:
  MinisignKeys();
  ~MinisignKeys();
  MinisignKeys(const MinisignKeys&) = delete;
  MinisignKeys& operator=(const MinisignKeys&) = delete;

  // The text of the public-key file.
  std::string public_key_file() const;
  // The signature file text of `bytes`: prehashed, or in the legacy form.
  std::string sign(const std::string& bytes, bool legacy = false,
                   const std::string& trusted_comment = "timestamp:0\tfile:package") const;

 private:
  std::filesystem::path dir_;
};

// The whole content of a file.
std::string read_file_text(const std::filesystem::path& file);

}  // namespace kelu::testing
