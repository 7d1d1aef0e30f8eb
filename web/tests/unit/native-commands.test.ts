import { afterEach, describe, expect, it, vi } from "vitest";
import { BYTES_BROKE_OFF, NO_BRIDGE, invoke } from "../../core/bridge/ipc.ts";
import { nativeCommands } from "../../core/bridge/native-commands.ts";
import { setBridge } from "../support/bridge-shim.ts";

/** A bridge that answers every command with `answer` and records what it was asked. */
function recordingBridge(answer: (cmd: string) => Promise<unknown> = () => Promise.resolve(null)) {
  const calls: [string, Record<string, unknown> | undefined][] = [];
  setBridge({
    invoke: (cmd, args) => {
      calls.push([cmd, args]);
      return answer(cmd);
    },
    listen: () => Promise.resolve(() => {}),
  });
  return calls;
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
    vi.stubGlobal("fetch", () => Promise.resolve(new Response(new Uint8Array())));
    const calls = recordingBridge((name) =>
      Promise.resolve(name === "docker_download_from_container" ? { url: "/_bytes/0", size: 0 } : null),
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

  it("reads the file's bytes once from the address the command answers", async () => {
    const fetched: string[] = [];
    const body = (chunks: number[][], fault?: string) =>
      new ReadableStream<Uint8Array>({
        start(controller) {
          for (const chunk of chunks) controller.enqueue(new Uint8Array(chunk));
          if (fault === undefined) controller.close();
          else controller.error(new TypeError(fault));
        },
      });
    const answerWith = (size: number, stream: ReadableStream<Uint8Array> | null, status = 200) => {
      recordingBridge(() => Promise.resolve({ url: "/_bytes/ab12", size }));
      vi.stubGlobal("fetch", (url: string) => {
        fetched.push(url);
        return Promise.resolve(new Response(stream, { status }));
      });
    };
    answerWith(3, body([[0, 127], [255]]));
    const bytes = await nativeCommands.docker.downloadFromContainer("c", "/f");
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(bytes).toEqual(new Uint8Array([0, 127, 255]));
    expect(bytes.buffer.byteLength).toBe(3);
    expect(fetched).toEqual(["/_bytes/ab12"]);

    answerWith(0, body([]));
    expect((await nativeCommands.docker.downloadFromContainer("c", "/f")).length).toBe(0);
    // An archive that ends early: the bytes that came.
    answerWith(5, body([[1, 2]]));
    expect(await nativeCommands.docker.downloadFromContainer("c", "/f")).toEqual(new Uint8Array([1, 2]));

    answerWith(4, body([[1]], "Load failed"));
    await expect(nativeCommands.docker.downloadFromContainer("c", "/f")).rejects.toBe(
      `${BYTES_BROKE_OFF}: Load failed`,
    );
    answerWith(1, body([[1, 2]]));
    await expect(nativeCommands.docker.downloadFromContainer("c", "/f")).rejects.toBe(
      `${BYTES_BROKE_OFF}: more than 1 bytes`,
    );
    answerWith(1, null, 404);
    await expect(nativeCommands.docker.downloadFromContainer("c", "/f")).rejects.toBe(
      `${BYTES_BROKE_OFF}: status 404`,
    );
    recordingBridge(() => Promise.reject("Docker error: the file is larger than 1 GiB (1073741824 bytes)"));
    await expect(nativeCommands.docker.downloadFromContainer("c", "/f")).rejects.toBe(
      "Docker error: the file is larger than 1 GiB (1073741824 bytes)",
    );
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
