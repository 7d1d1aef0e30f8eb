// The hand-over of an answer's bytes: a memory file that a worker thread fills while they
// arrive, announced to the page's web process in a few messages (page_bytes_message.hpp), the
// last of whose answers settles the hand-over.

#include "shell/gtk.page_bytes.hpp"

#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "shell/page_bytes_message.hpp"

namespace kelu {
namespace {

// How many new bytes the worker gathers before it tells the page about them: few messages, and
// little left for the page to copy after the last byte.
constexpr std::uint64_t kAnnounceEvery = 16 * 1024 * 1024;

std::string failure(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

std::string taken_failure(const std::string& reason) {
  return "The page could not take the bytes: " + reason;
}

// One hand-over on its way, shared by the worker that fills the memory file and the main
// thread's messages to the page. Its descriptor of the file is closed with it.
struct HandOver {
  HandOver(PageViewHost& host, EventLoop& loop, const GtkPageView& page, std::string name,
           std::shared_ptr<OfferedStream> stream, int fd, std::function<void(Result<void>)> done)
      : host(host),
        loop(loop),
        page(page),
        name(std::move(name)),
        stream(std::move(stream)),
        fd(fd),
        done(std::move(done)) {}
  HandOver(const HandOver&) = delete;
  HandOver& operator=(const HandOver&) = delete;
  ~HandOver() { close(fd); }

  // The stream's name and a count of its bytes, as most messages carry them.
  GVariant* counted(std::uint64_t count) const {
    return g_variant_new("(st)", name.c_str(), static_cast<guint64>(count));
  }

  // Sends `message` with `parameters` (and `files`) to the page, when it is still there;
  // `answered` takes the page's answer. Main thread.
  bool send(const char* message, GVariant* parameters, GUnixFDList* files = nullptr,
            GAsyncReadyCallback answered = nullptr, gpointer data = nullptr) const {
    WebKitWebView* view = page.view();
    if (view == nullptr) {
      g_variant_unref(g_variant_ref_sink(parameters));
      return false;
    }
    webkit_web_view_send_message_to_page(
        view, webkit_user_message_new_with_fd_list(message, parameters, files), nullptr, answered,
        data);
    return true;
  }

  PageViewHost& host;
  EventLoop& loop;
  const GtkPageView& page;
  const std::string name;
  const std::shared_ptr<OfferedStream> stream;
  const int fd;  // the program's own descriptor of the memory file
  const std::function<void(Result<void>)> done;
};

// The page's answer to the last message: empty once it holds the bytes, else the reason.
void taken(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<HandOver>> held(static_cast<std::shared_ptr<HandOver>*>(data));
  HandOver& hand_over = **held;
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
  std::string reason;
  if (reply == nullptr) {
    reason = error->message;
    g_error_free(error);
  } else {
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    reason = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)
                 ? g_variant_get_string(parameters, nullptr)
                 : "it gave no answer";
    g_object_unref(reply);
  }
  hand_over.host.guarded(
      [&] { hand_over.done(reason.empty() ? Result<void>() : fail(taken_failure(reason))); });
}

// The end of the bytes (`total` of them), or their failure: the page is told, and the hand-over
// settles with the page's answer or the failure. Main thread.
void finish(const std::shared_ptr<HandOver>& hand_over, Result<std::uint64_t> total) {
  if (!total) {
    hand_over->send(page_bytes_drop, g_variant_new("(s)", hand_over->name.c_str()));
    return hand_over->done(fail(total.error()));
  }
  auto* held = new std::shared_ptr<HandOver>(hand_over);
  if (!hand_over->send(page_bytes_end, hand_over->counted(*total), nullptr, taken, held)) {
    delete held;
    hand_over->done(fail(taken_failure("it is gone")));
  }
}

// Writes all of `size` bytes at `data` to `fd`; the failure's text otherwise.
Result<void> write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t count = write(fd, data, size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return fail(failure("The bytes could not be held", errno));
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return {};
}

// The worker: reads the stream to its end into the memory file, and tells the main thread
// about every kAnnounceEvery new bytes and about the end. Blocks while the bytes arrive.
void fill(GTask*, gpointer, gpointer data, GCancellable*) {
  const std::shared_ptr<HandOver> hand_over = *static_cast<std::shared_ptr<HandOver>*>(data);
  std::vector<std::uint8_t> buffer(1 << 20);
  std::uint64_t written = 0;
  std::uint64_t announced = 0;
  Result<std::uint64_t> total = std::uint64_t{0};
  while (true) {
    auto read = hand_over->stream->bytes->read(buffer.data(), buffer.size());
    if (!read || *read == 0) {
      total = read ? Result<std::uint64_t>(written) : fail(read.error());
      break;
    }
    if (auto held = write_all(hand_over->fd, buffer.data(), *read); !held) {
      hand_over->stream->bytes->close();
      total = std::move(held).take_error();
      break;
    }
    written += *read;
    if (written - announced >= kAnnounceEvery) {
      announced = written;
      hand_over->loop.post(
          [hand_over, written] { hand_over->send(page_bytes_more, hand_over->counted(written)); });
    }
  }
  hand_over->loop.post([hand_over, total = std::move(total)] { finish(hand_over, total); });
}

}  // namespace

void GtkPageBytes::hand_over(const std::string& name, std::shared_ptr<OfferedStream> stream,
                             std::function<void(Result<void>)> done) {
  const int fd = memfd_create(page_bytes_begin, MFD_CLOEXEC);
  const int page_fd = fd < 0 ? -1 : dup(fd);
  if (page_fd < 0) {
    const int error = errno;
    if (fd >= 0) close(fd);
    stream->bytes->close();
    return done(fail(failure("The bytes could not be held", error)));
  }
  auto hand_over =
      std::make_shared<HandOver>(host_, loop_, page_, name, std::move(stream), fd, std::move(done));
  GUnixFDList* files = g_unix_fd_list_new_from_array(&page_fd, 1);  // takes the descriptor
  const bool sent =
      hand_over->send(page_bytes_begin, hand_over->counted(hand_over->stream->size), files);
  g_object_unref(files);
  if (!sent) {
    // Nobody reads the stream now; closing it ends the download.
    hand_over->stream->bytes->close();
    return hand_over->done(fail(taken_failure("it is gone")));
  }
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  g_task_set_task_data(task, new std::shared_ptr<HandOver>(hand_over),
                       [](gpointer data) { delete static_cast<std::shared_ptr<HandOver>*>(data); });
  g_task_run_in_thread(task, fill);
  g_object_unref(task);
}

}  // namespace kelu
