// Typed wrappers of the application's native commands. Each passes a command's rejection on
// unchanged (except `docker.getListImages`) and adds no time-out and no retry.
import { invoke, invokeBytes } from "./ipc.ts";
import type {
  GpuInfo,
  ImageSummary,
  LoginAnswer,
  RegistryImage,
  SignatureService,
  SystemOverview,
} from "./native-types.ts";

const docker = {
  ping: () => invoke<null>("docker_ping"),

  isInstalled: () => invoke<boolean>("docker_is_docker_desktop_installed"),

  /** The content of a file in a container. */
  downloadFromContainer: (container: string, path: string): Promise<Uint8Array<ArrayBuffer>> =>
    invokeBytes("docker_download_from_container", { container, path }),

  /** Resolves with the container's result line. */
  runContainer: (image: string, name: string, env: string[], disableGpu: boolean) =>
    invoke<string>("docker_run_container", { image, name, env, disableGpu }),

  removeContainer: (container: string) => invoke<null>("docker_remove_container", { container }),

  removeImage: (image: string) => invoke<null>("docker_remove_image", { image }),

  /** Pulls `image`; a `prevImage` other than `image` is removed after the pull. */
  pullImage: (image: string, prevImage?: string | null) =>
    invoke<null>(
      "docker_pull_image",
      prevImage === undefined ? { image } : { image, prevImage: prevImage === image ? null : prevImage },
    ),

  configAndStart: () => invoke<null>("docker_config_and_start"),

  /** The engine's images; rejects when they cannot be listed. */
  listImages: () => invoke<ImageSummary[]>("docker_get_list_images"),

  /** The engine's images; an empty list when they cannot be listed. */
  getListImages: async (): Promise<ImageSummary[]> => {
    try {
      return await docker.listImages();
    } catch (error) {
      console.error("Error fetching local Docker images", error);
      return [];
    }
  },

  inspectRegistryImage: (image: string) => invoke<RegistryImage>("docker_inspect_registry_image", { image }),

  removeAllZorvaneContainers: () => invoke<null>("docker_remove_all_zorvane_containers"),
};

export const nativeCommands = {
  docker,

  generateSignature: (serviceType: SignatureService, data: string) =>
    invoke<string>("generate_signature", { serviceType, data }),

  getSystemOverview: () => invoke<SystemOverview>("get_system_overview"),

  getGpusInfo: () => invoke<GpuInfo[]>("get_all_gpu_info"),

  getDeviceIdentifier: () => invoke<string>("get_device_uuid"),

  isMSIX: () => invoke<boolean>("check_is_msix"),

  /** `jsonData` is the JSON text of the login request body, sent unchanged. */
  loginWithAccount: (jsonData: string) => invoke<LoginAnswer>("login_with_account", { jsonData }),

  logoutAccount: () => invoke<null>("logout_account"),
};
