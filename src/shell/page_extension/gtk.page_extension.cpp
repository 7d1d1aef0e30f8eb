// The page's web process module: WebKit loads it into the web process of the program's page,
// where it takes the bytes of an answer out of the memory file that the program's messages
// announce (page_bytes_message.hpp) into a Uint8Array of the page's own, part by part while
// they arrive, and at the end hands that array to the command bridge of the top frame. Only a
// top frame that shows the application's origin gets one.
//
// It is built without the sanitizers (the web process is not) and shares only the messages and
// the navigation rule's origin test with the program.
// Thread contract: WebKit calls everything here on the web process's main thread.

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "shell/navigation.hpp"
#include "shell/page_bytes_message.hpp"

namespace {

// The page's top frame, as its window object was last cleared; held weakly on its page.
constexpr char top_frame_key[] = "kelu-top-frame";
// The streams on their way into a page, held on that page.
constexpr char streams_key[] = "kelu-streams";

void remember_top_frame(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  auto* weak = g_new0(GWeakRef, 1);
  g_weak_ref_init(weak, frame);
  g_object_set_data_full(G_OBJECT(page), top_frame_key, weak, [](gpointer data) {
    g_weak_ref_clear(static_cast<GWeakRef*>(data));
    g_free(data);
  });
}

// The JavaScript context of the page's top frame when it shows the application, else nullptr.
JSCContext* app_context(WebKitWebPage* page) {
  auto* weak = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(page), top_frame_key));
  auto* frame = weak ? static_cast<WebKitFrame*>(g_weak_ref_get(weak)) : nullptr;
  if (frame == nullptr) return nullptr;
  const char* uri = webkit_frame_get_uri(frame);
  JSCContext* context = uri && kelu::is_app_url(uri) ? webkit_frame_get_js_context_for_script_world(
                                                           frame, webkit_script_world_get_default())
                                                     : nullptr;
  g_object_unref(frame);
  return context;
}

// One stream on its way into the page: the array it fills, the memory file it is read from and
// how far; or why it cannot get there.
class Incoming {
 public:
  // An array of `size` bytes in `context`, filled from `fd` (taken over).
  Incoming(JSCContext* context, int fd, std::size_t size) : fd_(fd) {
    array_ = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
    if (array_ == nullptr || !jsc_value_is_typed_array(array_)) {
      jsc_context_clear_exception(context);
      failure_ = "the page has no room for the bytes";
      return;
    }
    gsize length = 0;
    data_ = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(array_, &length));
    size_ = length;
  }
  explicit Incoming(std::string failure) : failure_(std::move(failure)) {}
  Incoming(const Incoming&) = delete;
  Incoming& operator=(const Incoming&) = delete;
  ~Incoming() {
    if (fd_ >= 0) close(fd_);
    if (array_) g_object_unref(array_);
  }

  // Copies the file's bytes up to `available` into the array. Its pages are made present in one
  // step first, which is far cheaper than a fault for each of them; the file's copied part is
  // let go of, so that the bytes are held about once, not twice.
  void copy_to(std::uint64_t available) {
    if (!failure_.empty()) return;
    if (available > size_) {
      failure_ = "more bytes came than the command declared";
      return;
    }
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(data_ + copied_) + page - 1) & ~(page - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(data_ + available) & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    const std::size_t from = copied_;
    while (copied_ < available) {
      const ssize_t read =
          pread(fd_, data_ + copied_, available - copied_, static_cast<off_t>(copied_));
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) {
        failure_ = "the bytes could not be read";
        return;
      }
      copied_ += static_cast<std::size_t>(read);
    }
    fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
              static_cast<off_t>(copied_ - from));
  }

  // Hands the array, cut to the bytes copied, to the bridge of `context` for `stream`: the empty
  // text once the bridge took it, else the reason.
  std::string hand_to_bridge(JSCContext* context, const char* stream) {
    if (!failure_.empty()) return failure_;
    if (jsc_value_get_context(array_) != context) return "the page was replaced meanwhile";
    JSCValue* bytes = copied_ == size_ ? JSC_VALUE(g_object_ref(array_)) : cut_array(context);
    if (bytes == nullptr) return "the page has no room for the bytes";
    JSCValue* bridge = jsc_context_get_value(context, "__KELU_IPC__");
    JSCValue* receiver = jsc_value_is_object(bridge)
                             ? jsc_value_object_get_property(bridge, kelu::page_bytes_receiver)
                             : nullptr;
    std::string reason = "the page has no command bridge";
    if (receiver && jsc_value_is_function(receiver)) {
      JSCValue* taken = jsc_value_function_call(receiver, G_TYPE_STRING, stream, JSC_TYPE_VALUE,
                                                bytes, G_TYPE_NONE);
      reason = taken && jsc_value_to_boolean(taken) ? "" : "the page is not waiting for them";
      if (taken) g_object_unref(taken);
      jsc_context_clear_exception(context);
    }
    if (receiver) g_object_unref(receiver);
    g_object_unref(bridge);
    g_object_unref(bytes);
    return reason;
  }

 private:
  // A new array of the bytes copied, for a file that ended before its declared size; nullptr
  // when there is no room for it.
  JSCValue* cut_array(JSCContext* context) {
    JSCValue* cut = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, copied_);
    if (cut == nullptr || !jsc_value_is_typed_array(cut)) {
      jsc_context_clear_exception(context);
      if (cut) g_object_unref(cut);
      return nullptr;
    }
    gsize length = 0;
    auto* data = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(cut, &length));
    std::copy_n(data_, copied_, data);
    return cut;
  }

  int fd_ = -1;
  JSCValue* array_ = nullptr;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t copied_ = 0;
  std::string failure_;
};

using Streams = std::map<std::string, std::unique_ptr<Incoming>>;

Streams& streams_of(WebKitWebPage* page) {
  auto* streams = static_cast<Streams*>(g_object_get_data(G_OBJECT(page), streams_key));
  if (streams == nullptr) {
    streams = new Streams;
    g_object_set_data_full(G_OBJECT(page), streams_key, streams,
                           [](gpointer data) { delete static_cast<Streams*>(data); });
  }
  return *streams;
}

// Acts on one message of the program; the reason when the page does not get the bytes.
std::string act(WebKitWebPage* page, const char* name, GVariant* parameters, GUnixFDList* files) {
  const char* stream = nullptr;
  guint64 count = 0;
  const bool counted = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(st)"));
  if (counted) g_variant_get(parameters, "(&st)", &stream, &count);
  Streams& streams = streams_of(page);

  if (g_str_equal(name, kelu::page_bytes_begin)) {
    if (!counted || !files || g_unix_fd_list_get_length(files) != 1) return "not a stream's start";
    const int fd = g_unix_fd_list_get(files, 0, nullptr);
    JSCContext* context = app_context(page);
    if (context == nullptr) {
      if (fd >= 0) close(fd);
      streams[stream] = std::make_unique<Incoming>("the page does not show the application");
    } else {
      streams[stream] = std::make_unique<Incoming>(context, fd, count);
      g_object_unref(context);
    }
    return "";
  }
  if (g_str_equal(name, kelu::page_bytes_drop)) {
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
      g_variant_get(parameters, "(&s)", &stream);
      streams.erase(stream);
    }
    return "";
  }
  const auto it = counted ? streams.find(stream) : streams.end();
  if (it == streams.end()) return "the page knows no such stream";
  it->second->copy_to(count);
  if (g_str_equal(name, kelu::page_bytes_more)) return "";
  std::unique_ptr<Incoming> incoming = std::move(it->second);
  streams.erase(it);
  JSCContext* context = app_context(page);
  if (context == nullptr) return "the page does not show the application";
  std::string reason = incoming->hand_to_bridge(context, stream);
  g_object_unref(context);
  return reason;
}

gboolean message_received(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  for (const char* known : {kelu::page_bytes_begin, kelu::page_bytes_more, kelu::page_bytes_end,
                            kelu::page_bytes_drop}) {
    if (!g_str_equal(name, known)) continue;
    const std::string reason = act(page, name, webkit_user_message_get_parameters(message),
                                   webkit_user_message_get_fd_list(message));
    webkit_user_message_send_reply(
        message, webkit_user_message_new(name, g_variant_new_string(reason.c_str())));
    return TRUE;
  }
  return FALSE;
}

void page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(message_received), nullptr);
}

}  // namespace

// WebKit's entry point.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(remember_top_frame), nullptr);
}
