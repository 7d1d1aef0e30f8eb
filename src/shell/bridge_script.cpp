// The page scripts of the command bridge.

#include "bridge_script.hpp"

#include "shell/page_bytes_message.hpp"

namespace kelu {
namespace {

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The bridge. `__KEY__`, `__HANDLER__` and `__BYTES__` are replaced by JSON string literals. The
// message handler is captured at document start, before any page script runs, so the page
// cannot swap it; the key lives only in this closure. The bytes of an answer come from the
// page's web process module, which hands them to the hidden receiver `__BYTES__` while the
// "bytes" plug-in's take is under way; the receiver takes only the bytes of a stream that a
// take waits for, once.
constexpr std::string_view bridge_template = R"js((() => {
  "use strict";
  const key = __KEY__;
  const channel = window.webkit.messageHandlers[__HANDLER__];
  const post = channel.postMessage.bind(channel);
  const listeners = new Map();
  let nextListener = 1;
  const awaitedBytes = new Map();

  async function invoke(cmd, args) {
    const message = { key, cmd: String(cmd) };
    if (args instanceof ArrayBuffer) {
      message.bytes = Array.from(new Uint8Array(args));
    } else if (ArrayBuffer.isView(args)) {
      message.bytes = Array.from(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
    } else {
      message.args = args === undefined ? {} : args;
    }
    let reply;
    try {
      reply = await post(JSON.stringify(message));
    } catch (error) {
      throw String(error && error.message !== undefined ? error.message : error);
    }
    const answer = JSON.parse(reply);
    if (Object.prototype.hasOwnProperty.call(answer, "error")) throw answer.error;
    return answer.ok;
  }

  async function listen(event, handler) {
    const id = nextListener++;
    listeners.set(id, { event: String(event), handler });
    try {
      await invoke("plugin:event|listen", { event: String(event), handler: id });
    } catch (error) {
      listeners.delete(id);
      throw error;
    }
    return async () => {
      if (!listeners.delete(id)) return;
      await invoke("plugin:event|unlisten", { event: String(event), eventId: id });
    };
  }

  async function takeBytes(stream) {
    const name = String(stream);
    if (awaitedBytes.has(name)) throw "The bytes of " + name + " are being taken already";
    const awaited = { bytes: undefined };
    awaitedBytes.set(name, awaited);
    try {
      await invoke("plugin:bytes|take", { stream: name });
    } finally {
      awaitedBytes.delete(name);
    }
    if (awaited.bytes === undefined) throw "The bytes of " + name + " did not reach the page";
    return awaited.bytes;
  }

  function receiveBytes(stream, bytes) {
    const awaited = awaitedBytes.get(stream);
    if (awaited === undefined || awaited.bytes !== undefined) return false;
    awaited.bytes = bytes;
    return true;
  }

  function deliver(event, payload) {
    for (const listener of Array.from(listeners.values())) {
      if (listener.event !== event) continue;
      try {
        listener.handler({ event, payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  const ipc = { invoke, listen, takeBytes };
  Object.defineProperty(ipc, "__deliver", { value: deliver });
  Object.defineProperty(ipc, __BYTES__, { value: receiveBytes });
  Object.defineProperty(window, "__KELU_IPC__", { value: Object.freeze(ipc) });
})();)js";

void replace_once(std::string& text, std::string_view placeholder, const std::string& value) {
  text.replace(text.find(placeholder), placeholder.size(), value);
}

}  // namespace

std::string bridge_script(std::string_view invoke_key) {
  std::string script(bridge_template);
  replace_once(script, "__KEY__", json_text(std::string(invoke_key)));
  replace_once(script, "__HANDLER__", json_text(std::string(bridge_handler_name)));
  replace_once(script, "__BYTES__", json_text(std::string(page_bytes_receiver)));
  return script;
}

std::string event_script(std::string_view event, const nlohmann::json& payload) {
  return "window.__KELU_IPC__ && window.__KELU_IPC__.__deliver(" + json_text(std::string(event)) +
         ", " + json_text(payload) + ")";
}

}  // namespace kelu
