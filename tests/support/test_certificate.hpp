#pragma once

#include <filesystem>

namespace kelu::testing {

// A self-signed certificate for 127.0.0.1 and localhost, made at construction (an EC P-256
// key, valid for an hour) and written as PEM files into a fresh folder that the destructor
// removes. It is its own certificate authority: a client that trusts its file accepts it.
// Any thread.
class TestCertificate {
 public:
  TestCertificate();
  ~TestCertificate();
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  const std::filesystem::path& certificate_file() const { return certificate_file_; }
  const std::filesystem::path& key_file() const { return key_file_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path certificate_file_;
  std::filesystem::path key_file_;
};

}  // namespace kelu::testing
