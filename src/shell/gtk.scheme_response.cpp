// Answering requests of the application's scheme with the asset table's bytes.

#include "shell/gtk.scheme_response.hpp"

#include <vector>

namespace kelu {
namespace {

// A GInputStream over a ByteStream. An asynchronous read (WebKit's, in small pieces) answers on
// the calling thread: at once while bytes are held, else once the writer's next bytes arrive.
struct ByteInputStream {
  GInputStream parent;
  std::shared_ptr<ByteStream>* bytes;
};
struct ByteInputStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(ByteInputStream, byte_input_stream, G_TYPE_INPUT_STREAM)

gssize byte_input_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*,
                              GError** error) {
  auto& bytes = *reinterpret_cast<ByteInputStream*>(stream)->bytes;
  auto read = bytes->read(static_cast<std::uint8_t*>(buffer), count);
  if (!read) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, read.error().c_str());
    return -1;
  }
  return static_cast<gssize>(*read);
}

// One asynchronous read waiting for bytes: answered on its task's main context.
struct PendingRead {
  GTask* task;
  void* buffer;
  gsize count;
};

void answer_read(PendingRead read) {
  auto& bytes = *static_cast<ByteInputStream*>(g_task_get_source_object(read.task))->bytes;
  auto answer = bytes->read_now(static_cast<std::uint8_t*>(read.buffer), read.count);
  if (!answer) {
    GMainContext* context = g_task_get_context(read.task);
    bytes->when_readable([read, context] {
      g_main_context_invoke_full(
          context, G_PRIORITY_DEFAULT,
          [](gpointer data) -> gboolean {
            answer_read(*static_cast<PendingRead*>(data));
            return G_SOURCE_REMOVE;
          },
          new PendingRead(read), [](gpointer data) { delete static_cast<PendingRead*>(data); });
    });
    return;
  }
  if (*answer) {
    g_task_return_int(read.task, static_cast<gssize>(**answer));
  } else {
    g_task_return_new_error(read.task, G_IO_ERROR, G_IO_ERROR_FAILED, "%s",
                            answer->error().c_str());
  }
  g_object_unref(read.task);
}

void byte_input_stream_read_async(GInputStream* stream, void* buffer, gsize count, int,
                                  GCancellable* cancellable, GAsyncReadyCallback callback,
                                  gpointer data) {
  answer_read({g_task_new(stream, cancellable, callback, data), buffer, count});
}

gssize byte_input_stream_read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

gboolean byte_input_stream_close(GInputStream* stream, GCancellable*, GError**) {
  (*reinterpret_cast<ByteInputStream*>(stream)->bytes)->close();
  return TRUE;
}

void byte_input_stream_finalize(GObject* object) {
  auto* self = reinterpret_cast<ByteInputStream*>(object);
  (*self->bytes)->close();
  delete self->bytes;
  G_OBJECT_CLASS(byte_input_stream_parent_class)->finalize(object);
}

void byte_input_stream_class_init(ByteInputStreamClass* type) {
  G_OBJECT_CLASS(type)->finalize = byte_input_stream_finalize;
  G_INPUT_STREAM_CLASS(type)->read_fn = byte_input_stream_read;
  G_INPUT_STREAM_CLASS(type)->read_async = byte_input_stream_read_async;
  G_INPUT_STREAM_CLASS(type)->read_finish = byte_input_stream_read_finish;
  G_INPUT_STREAM_CLASS(type)->close_fn = byte_input_stream_close;
}

void byte_input_stream_init(ByteInputStream*) {}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, Result<ServedAsset> served,
                           std::string_view policy) {
  if (!served) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* bytes = new std::vector<std::uint8_t>(std::move(served->bytes));
  GBytes* body = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(),
      [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", std::string(policy).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

void finish_scheme_request(WebKitURISchemeRequest* request, std::shared_ptr<OfferedStream> stream) {
  auto* input = static_cast<ByteInputStream*>(g_object_new(byte_input_stream_get_type(), nullptr));
  input->bytes = new std::shared_ptr<ByteStream>(stream->bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(G_INPUT_STREAM(input), static_cast<gint64>(stream->size));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(input);
}

}  // namespace kelu
