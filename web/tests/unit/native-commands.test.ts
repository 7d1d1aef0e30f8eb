import { afterEach, describe, expect, it, vi } from "vitest";
import { NO_BRIDGE, invoke } from "../../core/bridge/ipc.ts";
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
    const calls = recordingBridge((name) => Promise.resolve(name === "docker_download_from_container" ? [] : null));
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

  it("turns the file's byte values into a byte array, an empty file into an empty one", async () => {
    recordingBridge(() => Promise.resolve([0, 127, 255]));
    expect(await nativeCommands.docker.downloadFromContainer("c", "/f")).toEqual(new Uint8Array([0, 127, 255]));
    recordingBridge(() => Promise.resolve([]));
    const empty = await nativeCommands.docker.downloadFromContainer("c", "/f");
    expect(empty).toBeInstanceOf(Uint8Array);
    expect(empty.length).toBe(0);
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
