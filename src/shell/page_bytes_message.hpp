// The messages that carry the bytes of an answer from the program into its page, shared by the
// program's side (gtk.page_bytes.cpp) and the page's web process module
// (page_extension/gtk.page_extension.cpp). Constants only.
//
// The bytes go through one memory file, which the program fills while they arrive; the module
// copies each part into the page as the program announces it, so that little is left to copy
// once the last byte has come. Every message names the stream; the module answers each with a
// message whose parameter (s) is empty, or, for the last, the reason why the page does not hold
// the bytes.

#pragma once

namespace kelu {

// (s stream, t size the command declared) and one descriptor: the memory file, its bytes from
// offset 0. The module makes the page's array of that size.
inline constexpr char page_bytes_begin[] = "kelu-page-bytes-begin";

// (s stream, t bytes in the file so far): the module copies the new ones into the array.
inline constexpr char page_bytes_more[] = "kelu-page-bytes-more";

// (s stream, t all the bytes): the module copies the rest and hands the array (cut to that
// length) to the command bridge; its answer tells whether the page took it.
inline constexpr char page_bytes_end[] = "kelu-page-bytes-end";

// (s stream): the bytes failed on their way; the module lets go of the stream.
inline constexpr char page_bytes_drop[] = "kelu-page-bytes-drop";

// The command bridge's receiver of those bytes, a hidden member of window.__KELU_IPC__:
// (stream, Uint8Array) -> true when the page is waiting for that stream.
inline constexpr char page_bytes_receiver[] = "__bytes";

}  // namespace kelu
