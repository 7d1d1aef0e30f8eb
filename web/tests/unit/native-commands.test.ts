import { afterEach, describe, expect, it, vi } from "vitest";
import { BYTES_BROKE_OFF, NO_BRIDGE, invoke } from "../../core/bridge/ipc.ts";
import { nativeCommands } from "../../core/bridge/native-commands.ts";
import { setBridge } from "../support/bridge-shim.ts";

/** A bridge that answers every command with `answer`, hands over offered bytes with `take`, and records what it was
 * asked. */
function recordingBridge(
  answer: (cmd: string) => Promise<unknown> = () => Promise.resolve(null),
  take: (stream: string) => Promise<Uint8Array<ArrayBuffer>> = () => Promise.resolve(new Uint8Array()),
) {
  const calls: [string, Record<string, unknown> | undefined][] = [];
  const taken: string[] = [];
  setBridge({
    invoke: (cmd, args) => {
      calls.push([cmd, args]);
      return answer(cmd);
    },
    listen: () => Promise.resolve(() => {}),
    takeBytes: (stream) => {
      taken.push(stream);
      return take(stream);
    },
  });
  return { calls, taken };
}

afterEach(() => {
  setBridge(undefined);
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("nativeCommands", () => {
  const docker = nativeCommands.docker;
  it.each([
    ["docker.ping", () => docker.ping(), "docker_ping", {}],
    ["docker.isInstalled", () => docker.isInstalled(), "docker_is_docker_desktop_installed", {}],
    [
      "docker.downloadFromContainer",
      () => docker.downloadFromContainer("c1", "/out/r.json"),
      "docker_download_from_container",
      { container: "c1", path: "/out/r.json" },
    ],
    [
      "docker.runContainer",
      () => docker.runContainer("img:1", "zorvane-7", ["A=1"], true),
      "docker_run_container",
      { image: "img:1", name: "zorvane-7", env: ["A=1"], disableGpu: true },
    ],
    ["docker.removeContainer", () => docker.removeContainer("c1"), "docker_remove_container", { container: "c1" }],
    ["docker.removeImage", () => docker.removeImage("img:1"), "docker_remove_image", { image: "img:1" }],
    ["docker.pullImage, no previous image", () => docker.pullImage("img:2"), "docker_pull_image", { image: "img:2" }],
    [
      "docker.pullImage, previous image",
      () => docker.pullImage("img:2", "img:1"),
      "docker_pull_image",
      { image: "img:2", prevImage: "img:1" },
    ],
    [
      "docker.pullImage, previous image is the image",
      () => docker.pullImage("img:2", "img:2"),
      "docker_pull_image",
      { image: "img:2", prevImage: null },
    ],
    [
      "docker.pullImage, previous image null",
      () => docker.pullImage("img:2", null),
      "docker_pull_image",
      { image: "img:2", prevImage: null },
    ],
    ["docker.configAndStart", () => docker.configAndStart(), "docker_config_and_start", {}],
    ["docker.getListImages", () => docker.getListImages(), "docker_get_list_images", {}],
    ["docker.listImages", () => docker.listImages(), "docker_get_list_images", {}],
    [
      "docker.inspectRegistryImage",
      () => docker.inspectRegistryImage("img:1"),
      "docker_inspect_registry_image",
      { image: "img:1" },
    ],
    [
      "docker.removeAllZorvaneContainers",
      () => docker.removeAllZorvaneContainers(),
      "docker_remove_all_zorvane_containers",
      {},
    ],
    [
      "generateSignature",
      () => nativeCommands.generateSignature("KELU_AI", "{}"),
      "generate_signature",
      { serviceType: "KELU_AI", data: "{}" },
    ],
    ["getSystemOverview", () => nativeCommands.getSystemOverview(), "get_system_overview", {}],
    ["getGpusInfo", () => nativeCommands.getGpusInfo(), "get_all_gpu_info", {}],
    ["getDeviceIdentifier", () => nativeCommands.getDeviceIdentifier(), "get_device_uuid", {}],
    ["isMSIX", () => nativeCommands.isMSIX(), "check_is_msix", {}],
    [
      "loginWithAccount",
      () => nativeCommands.loginWithAccount('{"email":"a@b"}'),
      "login_with_account",
      { jsonData: '{"email":"a@b"}' },
    ],
    ["logoutAccount", () => nativeCommands.logoutAccount(), "logout_account", {}],
  ])("%s calls its command with its arguments", async (_name, call, cmd, args) => {
    const { calls } = recordingBridge((name) =>
      Promise.resolve(name === "docker_download_from_container" ? { stream: "0", size: 0 } : null),
    );
    await call();
    expect(calls).toEqual([[cmd, args]]);
    // A previous image that is left out is not sent at all.
    if (!("prevImage" in args)) expect(calls[0]![1]).not.toHaveProperty("prevImage");
  });

  it("passes a command's rejection text on unchanged", async () => {
    recordingBridge(() => Promise.reject("Docker is not running: connection refused"));
    await expect(nativeCommands.docker.ping()).rejects.toBe("Docker is not running: connection refused");
    await expect(nativeCommands.getSystemOverview()).rejects.toBe("Docker is not running: connection refused");
    await expect(nativeCommands.docker.listImages()).rejects.toBe("Docker is not running: connection refused");
  });

  it("takes the file's bytes once by the name the command answers", async () => {
    const answerWith = (size: number, take: () => Promise<Uint8Array<ArrayBuffer>>) =>
      recordingBridge(() => Promise.resolve({ stream: "ab12", size }), take);
    const { taken } = answerWith(3, () => Promise.resolve(new Uint8Array([0, 127, 255])));
    const bytes = await nativeCommands.docker.downloadFromContainer("c", "/f");
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(bytes).toEqual(new Uint8Array([0, 127, 255]));
    expect(bytes.buffer.byteLength).toBe(3);
    expect(taken).toEqual(["ab12"]);

    answerWith(0, () => Promise.resolve(new Uint8Array()));
    expect((await nativeCommands.docker.downloadFromContainer("c", "/f")).length).toBe(0);
    // An archive that ends early: the bytes that came.
    answerWith(5, () => Promise.resolve(new Uint8Array([1, 2])));
    expect(await nativeCommands.docker.downloadFromContainer("c", "/f")).toEqual(new Uint8Array([1, 2]));
  });

  it.each([
    [
      "the stream breaks off on its way",
      4,
      () => Promise.reject("Docker error: the engine closed the connection in the middle of the answer"),
      `${BYTES_BROKE_OFF}: Docker error: the engine closed the connection in the middle of the answer`,
    ],
    [
      "the stream is not offered (any more)",
      1,
      () => Promise.reject("No bytes are offered as ab12"),
      `${BYTES_BROKE_OFF}: No bytes are offered as ab12`,
    ],
    [
      "the stream holds more bytes than announced",
      1,
      () => Promise.resolve(new Uint8Array([1, 2])),
      `${BYTES_BROKE_OFF}: more than 1 bytes`,
    ],
  ])("rejects the download when %s", async (_case, size, take, expected) => {
    recordingBridge(() => Promise.resolve({ stream: "ab12", size }), take);
    await expect(nativeCommands.docker.downloadFromContainer("c", "/f")).rejects.toBe(expected);
  });

  it("passes the download command's own rejection on unchanged, and takes nothing", async () => {
    const { taken } = recordingBridge(() =>
      Promise.reject("Docker error: the file is larger than 1 GiB (1073741824 bytes)"),
    );
    await expect(nativeCommands.docker.downloadFromContainer("c", "/f")).rejects.toBe(
      "Docker error: the file is larger than 1 GiB (1073741824 bytes)",
    );
    expect(taken).toEqual([]);
  });

  it("answers an empty image list when Docker cannot list its images, and logs why", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    recordingBridge(() => Promise.reject("Failed to list images: engine not running"));
    await expect(nativeCommands.docker.getListImages()).resolves.toEqual([]);
    expect(logged).toHaveBeenCalledWith(
      "Error fetching local Docker images",
      "Failed to list images: engine not running",
    );
  });

  it("rejects with a plain text when the page runs without the shell", async () => {
    await expect(invoke("docker_ping")).rejects.toBe(NO_BRIDGE);
  });
});
