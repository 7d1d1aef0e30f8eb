// The records the native commands answer.

/** One image of the engine's list, with the engine's member names. */
export interface ImageSummary {
  Id: string;
  ParentId: string;
  RepoTags: string[] | null;
  RepoDigests: string[] | null;
  Created: number;
  Size: number;
  SharedSize: number;
  VirtualSize?: number;
  Labels: Record<string, string> | null;
  Containers: number;
  Manifests?: unknown;
}

/** The distribution record of an image in its registry. */
export interface RegistryImage {
  Descriptor: unknown;
  Platforms: unknown;
}

export interface CpuInfo {
  name: string;
  frequency: number | null;
  usage: number | null;
}

/** Memory and disk in MiB. */
export interface SystemOverview {
  total_ram: number | null;
  used_ram: number | null;
  os_name: string;
  system_name: string;
  cpu_info: CpuInfo[];
  network_type: string;
  free_disk_space: number | null;
}

/** Memory in MiB, usage in per cent. */
export interface GpuInfo {
  name: string;
  total_memory: number;
  used_memory: number;
  usage: number;
  is_nvidia: boolean;
}

export interface LoginAnswer {
  accessToken: string;
  refreshToken: string;
}

/** The two request signatures the native side computes. */
export type SignatureService = "KELU_AI" | "ACCOUNT";
