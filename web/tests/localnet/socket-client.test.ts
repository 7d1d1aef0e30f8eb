import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { SocketClient } from "../../core/socket/socket-client.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { Localnet, type RecordEntry } from "../support/localnet.ts";
import { prepareNetworkPage } from "../support/network-page.ts";

let net: Localnet;
const clients: SocketClient[] = [];

beforeAll(async () => {
  net = await Localnet.start();
});
afterAll(() => net?.stop());
afterEach(async () => {
  for (const client of clients.splice(0)) client.socket.disconnect();
  await net.control("POST", "faults", { clear: true });
  vi.restoreAllMocks();
});

/** The headers the job server wants on its long-polling requests. */
const JOB_HEADERS = {
  "my-platform": "windows",
  "identifier-for-vendor": "5d0c6a3e-8f1b-4c2d-9e7a-1b2c3d4e5f60",
  "device-token": "device-at-construction",
  "app-version": "0.2.1",
};

function jobClient(autoConnect = true, extraHeaders: Record<string, string> = JOB_HEADERS): SocketClient {
  const config = window.config;
  const client = new SocketClient(
    config.JOB_LOG_SOCKET_URL,
    config.JOB_LOG_SOCKET_USERNAME,
    config.JOB_LOG_SOCKET_PASSWORD,
    autoConnect,
    extraHeaders,
  );
  clients.push(client);
  return client;
}

const connects = async (since: number): Promise<RecordEntry[]> =>
  (await net.records(since, "job-socket")).filter((entry) => entry.method === "CONNECT");

function once(client: SocketClient, event: string, ms = 10_000): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${event} in ${ms} ms`)), ms);
    client.socket.once(event, (value: unknown) => {
      clearTimeout(timer);
      resolve(value);
    });
  });
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

describe("SocketClient against the stand-in job server", () => {
  it("sends nothing before connect, then the auth record in its order", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    await prepareNetworkPage(net);
    useAppStore.setState({ device: "device-at-construction" });
    const since = await net.mark();
    const client = jobClient(false);
    useAppStore.setState({ device: "device-changed-later" });
    await sleep(500);
    expect(await net.records(since, "job-socket")).toEqual([]);

    client.socket.connect();
    await once(client, "connect");
    expect(client.socket.connected).toBe(true);
    const [connect] = await connects(since);
    expect(connect!.body).toBe(
      JSON.stringify({
        service: window.config.ACCOUNT_SERVICE_NAME,
        username: window.config.JOB_LOG_SOCKET_USERNAME,
        password: window.config.JOB_LOG_SOCKET_PASSWORD,
        deviceToken: "device-at-construction",
      }),
    );
    const { "device-token": _secret, ...shown } = JOB_HEADERS;
    expect(console.log).toHaveBeenCalledWith("[WS] Extra headers", shown);
    expect(console.log).not.toHaveBeenCalledWith("[WS] Connecting to", expect.anything());
  });

  it("opens a connection of its own for every client of the same address", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    await prepareNetworkPage(net);
    const since = await net.mark();
    const first = jobClient();
    const second = jobClient();
    await Promise.all([once(first, "connect"), once(second, "connect")]);
    expect(first.socket.id).not.toBe(second.socket.id);
    expect(await connects(since)).toHaveLength(2);
    expect(console.log).toHaveBeenCalledWith("[WS] Connecting to", window.config.JOB_LOG_SOCKET_URL);
  });

  it("does not retry a CONNECT the server refused", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    await prepareNetworkPage(net);
    await net.control("POST", "faults", { endpoint: "job-socket", refuse_connect: "Node is banned" });
    const since = await net.mark();
    const client = jobClient();
    const error = (await once(client, "connect_error")) as Error;
    expect(error.message).toBe("Node is banned");
    // Longer than the first reconnection delay at its longest (1,500 ms).
    await sleep(2500);
    expect(await connects(since)).toHaveLength(1);
    expect(client.socket.connected).toBe(false);
  });

  it("reconnects with back-off after a server restart and sends the same auth record", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    await prepareNetworkPage(net);
    useAppStore.setState({ device: "device-1" });
    const client = jobClient();
    await once(client, "connect");
    const attempts: number[] = [];
    client.socket.io.on("reconnect_attempt", () => attempts.push(Date.now()));

    const disconnected = once(client, "disconnect").then(() => Date.now());
    await net.stop();
    const down = await disconnected;
    await sleep(5000 - (Date.now() - down));
    // Delays of 500-1,500 ms, then 1,000-3,000 ms, then 2,000-5,000 ms: two or three tries in 5 s.
    expect(attempts.length).toBeGreaterThanOrEqual(2);
    expect(attempts.length).toBeLessThanOrEqual(3);
    expect(attempts[0]! - down).toBeGreaterThanOrEqual(450);

    useAppStore.setState({ device: "device-2" });
    await net.startAgain();
    await once(client, "connect", 15_000);
    const [connect] = await connects(0);
    expect(JSON.parse(connect!.body!).deviceToken).toBe("device-1");
  });
});
