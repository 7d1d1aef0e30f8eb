// The Linux end of the Windows tests' way to the real engine: Wine's sockets have no Unix
// family, so the tests' named pipe is relayed to this loopback TCP port, and from here to the
// engine's socket with the API version prefix rewritten (tools/driver/engine-proxy.mjs). Prints
// the port on its first line, then relays until SIGTERM.
import { startEngineProxy } from "../../tools/driver/engine-proxy.mjs";

const proxy = await startEngineProxy(undefined, { tcp: true });
process.stdout.write(`${new URL(proxy.address).port}\n`);
process.on("SIGTERM", async () => {
  await proxy.stop();
  process.exit(0);
});
