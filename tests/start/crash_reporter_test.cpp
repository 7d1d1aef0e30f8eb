/*
 * Checks how crash reports are addressed, built and delivered. The DSN and JSON tests call plain
 * functions, while two delivery tests point a CrashReporter at a Sink on a loopback port. There
 * capture() hands over a report and close() gives it a limited time to go out, so they are called
 * in that order.
 */
#include "start/crash_reporter.hpp"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "support/test_folder.hpp"

namespace kelu {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

TEST(CrashReporterTest, DsnGivesTheStoreEndpoint) {
  // The user part of the DSN is the key and the last path segment goes between "/api/" and
  // "/store/". Segments before it stay in front, so "/base/path/9" becomes
  // "/base/path/api/9/store/".
  const struct {
    const char* dsn;
    const char* url;
    const char* key;
  } cases[] = {
      {"https://k3y@reports.example.test/42", "https://reports.example.test/api/42/store/", "k3y"},
      {"http://k@127.0.0.1:9000/7", "http://127.0.0.1:9000/api/7/store/", "k"},
      {"https://k@reports.example.test/base/path/9",
       "https://reports.example.test/base/path/api/9/store/", "k"},
  };
  for (const auto& c : cases) {
    const auto endpoint = parse_dsn(c.dsn);
    ASSERT_TRUE(endpoint.has_value()) << c.dsn;
    EXPECT_EQ(endpoint->url, c.url);
    EXPECT_EQ(endpoint->key, c.key);
  }
  // In order: empty, no key, no last segment, plain http to a host that is not loopback, another
  // scheme, a query, no scheme, and an empty key. Plain http passes above only with 127.0.0.1.
  for (const char* bad : {"", "https://reports.example.test/42", "https://k@reports.example.test/",
                          "http://k@reports.example.test/1", "ftp://k@127.0.0.1/1",
                          "https://k@host/1?x", "k@host/1", "https://@host/1"}) {
    EXPECT_FALSE(parse_dsn(bad).has_value()) << bad;
  }
}

TEST(CrashReporterTest, ReportNamesTheRelease) {
  EXPECT_EQ(format_release_name("kelu-ai", "0.2.1"), "kelu-ai@0.2.1");
  const auto report = nlohmann::json::parse(
      crash_report_json("boom \"x\"", "kelu-ai@0.2.1", "0123456789abcdef", 1700000000));
  // The quotes must survive the round trip, which shows that the message is escaped in the JSON.
  EXPECT_EQ(report["message"], "boom \"x\"");
  EXPECT_EQ(report["release"], "kelu-ai@0.2.1");
  EXPECT_EQ(report["level"], "fatal");
  EXPECT_EQ(report["timestamp"], 1700000000);
}

TEST(CrashReporterTest, DsnIsReadFromAnOtherwiseBrokenSettingsFile) {
  const auto file = test_folder("crash-dsn").replace_extension(".json");
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // read back. The number under "env" must not stop the DSN from being found.
  std::ofstream(file) << R"({"env": 3, "crash_report_dsn": "http://k@127.0.0.1:1/1"})";
  EXPECT_EQ(crash_report_dsn_of(file), "http://k@127.0.0.1:1/1");
  std::ofstream(file) << "{ not json";
  // Text that is not JSON and, below, a missing file both give an empty DSN instead of an
  // exception.
  EXPECT_EQ(crash_report_dsn_of(file), "");
  std::filesystem::remove(file);
  EXPECT_EQ(crash_report_dsn_of(file), "");
}

// A loopback sink that takes one HTTP request and answers it (or, with `answer` false, keeps
// the connection open without answering until the client closes it).
class Sink {
 public:
  // Port 0 lets the system choose a free port, which dsn() reads back. The acceptor listens from
  // here on, so a client may connect before the thread reaches accept().
  explicit Sink(bool answer) : acceptor_(context_, {asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this, answer] {
      try {
        tcp::socket socket = acceptor_.accept();
        asio::streambuf buffer;
        // This may read past the blank line, so the buffer can already hold some or all of the
        // body.
        asio::read_until(socket, buffer, "\r\n\r\n");
        std::string head(asio::buffers_begin(buffer.data()), asio::buffers_end(buffer.data()));
        const auto header_end = head.find("\r\n\r\n") + 4;
        const auto length_at = head.find("Content-Length: ");
        const std::size_t length = std::stoul(head.substr(length_at + 16));
        // The buffer's size counts head and body together: a head of 200 bytes with Content-Length
        // 50 is complete at 250.
        while (buffer.size() < header_end + length) {
          asio::read(socket, buffer, asio::transfer_at_least(1));
        }
        std::string all(asio::buffers_begin(buffer.data()), asio::buffers_end(buffer.data()));
        // Set before the answer is written, so the request is available even when the sink stays
        // silent.
        received_.set_value({all.substr(0, header_end), all.substr(header_end, length)});
        if (answer) {
          asio::write(socket,
                      asio::buffer(std::string(
                          "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")));
        } else {
          // Silent until the client gives up and closes the connection.
          boost::system::error_code closed;
          while (!closed) asio::read(socket, buffer, asio::transfer_at_least(1), closed);
        }
      } catch (...) {
      }
    });
  }
  // The thread ends only after a client has connected and its exchange is over, so a test that
  // makes a Sink must also send to it, or this join waits on.
  ~Sink() { thread_.join(); }

  std::string dsn() const {
    return "http://pub@127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/5";
  }
  // Call it once for each Sink, as a promise gives out its future a single time.
  std::future<std::pair<std::string, std::string>> received() { return received_.get_future(); }

 private:
  asio::io_context context_;
  tcp::acceptor acceptor_;
  std::promise<std::pair<std::string, std::string>> received_;
  std::thread thread_;
};

TEST(CrashReporterTest, CloseFlushesAQueuedReportToTheSink) {
  Sink sink(true);
  auto received = sink.received();
  {
    CrashReporter reporter(sink.dsn(), "kelu-ai@0.2.1");
    ASSERT_TRUE(reporter.enabled());
    reporter.capture("start-up failed");
    reporter.close();
  }
  // close() should have delivered the report already, so one second is only slack.
  ASSERT_EQ(received.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  const auto [head, body] = received.get();
  EXPECT_TRUE(head.starts_with("POST /api/5/store/ HTTP/1.1\r\n")) << head;
  EXPECT_NE(head.find("X-Crash-Report-Key: pub\r\n"), std::string::npos) << head;
  const auto report = nlohmann::json::parse(body);
  EXPECT_EQ(report["message"], "start-up failed");
  EXPECT_EQ(report["release"], "kelu-ai@0.2.1");
  EXPECT_EQ(report["event_id"].get<std::string>().size(), 32u);
}

TEST(CrashReporterTest, CloseGivesUpOnASilentSink) {
  // Declared before the reporter and so destroyed after it: the sink's thread needs the client's
  // connection closed before it can be joined.
  Sink sink(false);
  CrashReporter reporter(sink.dsn(), "kelu-ai@0.2.1");
  reporter.capture("start-up failed");
  const auto begin = std::chrono::steady_clock::now();
  reporter.close(std::chrono::milliseconds(500));
  // The bound is far above the 500 ms limit to allow for a slow machine, yet still fails if
  // close() waits for an answer.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
  reporter.capture("after close");  // dropped, no crash
}

TEST(CrashReporterTest, WithoutADsnNothingIsSent) {
  CrashReporter reporter("", "kelu-ai@0.2.1");
  // An empty DSN turns the reporter off, and capture() and close() must still be callable.
  EXPECT_FALSE(reporter.enabled());
  reporter.capture("nothing");
  reporter.close();
}

}  // namespace
}  // namespace kelu
