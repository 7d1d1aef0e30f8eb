// The records of the model list: catalogue items of the backend with the fields this machine
// keeps beside them, and the pull progress records that the native pull delivers.
import type { ImageSummary } from "../../core/bridge/native-types.ts";

/** One range of an estimate; the backend may leave a bound out. */
export interface EstimateRange {
  from?: number;
  to?: number;
}

/** An item of the backend's model catalogue, kept with every field the backend sent. */
export interface CatalogueItem {
  id: string;
  name: string;
  /** The image of the model's current version: repository and tag joined by ":". */
  dockerName: string;
  type: string;
  description: string;
  /** Badge words, matched case-insensitively as parts of the text; some models carry none. */
  topics?: string;
  icon: string;
  updatedAt: string;
  totalDownload: number;
  estimate?: { secondPerJob?: EstimateRange; keluPerJob?: EstimateRange };
  /** What the model needs; memory, disk and GPU memory in MiB. */
  config: {
    cpu: { model: string };
    ram: { total: number };
    disk: { total: number };
    /** Absent for a model that declares no GPU. */
    gpu?: { vram: { total: number } };
  };
  [field: string]: unknown;
}

/** One record of the engine's pull progress stream, as the native pull delivers it. */
export interface PullProgressPayload {
  /** The reference being pulled, exactly as sent to the pull command. */
  imageName: string;
  /** The layer's short identifier; the tag on the first record of a pull. */
  id?: string;
  error?: string;
  errorDetail?: { code: number; message: string };
  status?: string;
  progress?: string;
  /** Bytes. */
  progressDetail?: { current?: number; total?: number };
}

/** The merged progress records of one `id` of a running pull. */
export interface DownloadInfoEntry extends PullProgressPayload {
  /** Bytes: the last non-zero `progressDetail.current` after the first record. */
  downloadedSize?: number;
  /** Bytes: the last non-zero `progressDetail.total` after the first record. */
  totalSize?: number;
}

/** A model of the list: a catalogue item with its local state. */
export interface ModelRecord extends CatalogueItem {
  /** The local image that stands for the model; present means installed. */
  localImage?: ImageSummary;
  /** The reference of the previous list's record, while images of the repository are installed. */
  prevDockerName: string | null;
  isDownloading: boolean;
  /** Per-layer progress of the running pull, in the order in which layers first reported. */
  downloadInfo?: DownloadInfoEntry[];
  /** The user's switch: the node takes jobs of this model. */
  isEnabled: boolean;
  /** Images of the repository are installed, none with the catalogue's tag. */
  isOutOfDate: boolean;
  /** No longer in the catalogue, its image still installed. */
  isDiscontinued: boolean;
}
